// The Star module. It draws nothing yet: its callbacks are empty, so the runtime drives it
// like any other module.

#include "modules/modules.h"

int StarStep(ModuleRecord*) { return 0; }
int StarPrepare(ModuleRecord*) { return 0; }
int StarCreate(ModuleRecord*) { return 0; }
int StarStart(ModuleRecord*) { return 0; }
int StarDestroy(ModuleRecord*) { return 0; }
