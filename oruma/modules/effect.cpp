// The Effect module. It draws nothing yet: its callbacks are empty, so the runtime drives it
// like any other module.

#include "modules/modules.h"

int EffectStep(ModuleRecord*) { return 0; }
int EffectPrepare(ModuleRecord*) { return 0; }
int EffectCreate(ModuleRecord*) { return 0; }
int EffectStart(ModuleRecord*) { return 0; }
int EffectDestroy(ModuleRecord*) { return 0; }
