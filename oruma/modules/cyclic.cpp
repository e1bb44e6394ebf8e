// The Cyclic module. It draws nothing yet: its callbacks are empty, so the runtime drives it
// like any other module.

#include "modules/modules.h"

int CyclicStep(ModuleRecord*) { return 0; }
int CyclicPrepare(ModuleRecord*) { return 0; }
int CyclicCreate(ModuleRecord*) { return 0; }
int CyclicStart(ModuleRecord*) { return 0; }
int CyclicDestroy(ModuleRecord*) { return 0; }
