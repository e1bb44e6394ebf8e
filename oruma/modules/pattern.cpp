// The Pattern module. It draws nothing yet: its callbacks are empty, so the runtime drives it
// like any other module.

#include "modules/modules.h"

int PatternStep(ModuleRecord*) { return 0; }
int PatternPrepare(ModuleRecord*) { return 0; }
int PatternCreate(ModuleRecord*) { return 0; }
int PatternStart(ModuleRecord*) { return 0; }
int PatternDestroy(ModuleRecord*) { return 0; }
