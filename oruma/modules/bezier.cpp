// The Bezier module. It draws nothing yet: its callbacks are empty, so the runtime drives it
// like any other module.

#include "modules/modules.h"

int BezierStep(ModuleRecord*) { return 0; }
int BezierPrepare(ModuleRecord*) { return 0; }
int BezierCreate(ModuleRecord*) { return 0; }
int BezierStart(ModuleRecord*) { return 0; }
int BezierDestroy(ModuleRecord*) { return 0; }
