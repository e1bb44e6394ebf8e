// The Plasma module. It draws nothing yet: its callbacks are empty, so the runtime drives it
// like any other module.

#include "modules/modules.h"

int PlasmaStep(ModuleRecord*) { return 0; }
int PlasmaPrepare(ModuleRecord*) { return 0; }
int PlasmaCreate(ModuleRecord*) { return 0; }
int PlasmaStart(ModuleRecord*) { return 0; }
int PlasmaDestroy(ModuleRecord*) { return 0; }
