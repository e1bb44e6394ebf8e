// The Stain module. It draws nothing yet: its callbacks are empty, so the runtime drives it
// like any other module.

#include "modules/modules.h"

int StainStep(ModuleRecord*) { return 0; }
int StainPrepare(ModuleRecord*) { return 0; }
int StainCreate(ModuleRecord*) { return 0; }
int StainStart(ModuleRecord*) { return 0; }
int StainDestroy(ModuleRecord*) { return 0; }
