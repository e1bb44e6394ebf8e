// The Random module. It switches nothing yet: its callbacks are empty, so a run with only the
// Random module active shows the palette animation over the cleared screen.

#include "modules/modules.h"

int RandomStep(ModuleRecord*) { return 0; }
int RandomPrepare(ModuleRecord*) { return 0; }
int RandomCreate(ModuleRecord*) { return 0; }
int SwitchSelection(ModuleRecord*) { return 0; }
int RandomDestroy(ModuleRecord*) { return 0; }
