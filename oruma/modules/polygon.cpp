// The Polygon module. It draws nothing yet: its callbacks are empty, so the runtime drives it
// like any other module.

#include "modules/modules.h"

int PolygonStep(ModuleRecord*) { return 0; }
int PolygonPrepare(ModuleRecord*) { return 0; }
int PolygonCreate(ModuleRecord*) { return 0; }
int PolygonStart(ModuleRecord*) { return 0; }
int PolygonDestroy(ModuleRecord*) { return 0; }
