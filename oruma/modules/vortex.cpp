// The Vortex module. It draws nothing yet: its callbacks are empty, so the runtime drives it
// like any other module.

#include "modules/modules.h"

int VortexStep(ModuleRecord*) { return 0; }
int VortexPrepare(ModuleRecord*) { return 0; }
int VortexCreate(ModuleRecord*) { return 0; }
int VortexStart(ModuleRecord*) { return 0; }
int VortexDestroy(ModuleRecord*) { return 0; }
