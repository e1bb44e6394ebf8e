// The Sphere module. It draws nothing yet: its callbacks are empty, so the runtime drives it
// like any other module.

#include "modules/modules.h"

int SphereStep(ModuleRecord*) { return 0; }
int SpherePrepare(ModuleRecord*) { return 0; }
int SphereCreate(ModuleRecord*) { return 0; }
int SphereStart(ModuleRecord*) { return 0; }
int SphereDestroy(ModuleRecord*) { return 0; }
