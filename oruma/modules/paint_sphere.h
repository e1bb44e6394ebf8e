#pragma once
// Paints a sphere: concentric one-pixel rings (or squares, or stripes) whose palette index
// grows by one toward the centre. Shared by the Sphere and Effect modules.

#include "win/gdi.h"

// The shape comes from the type: discs below 8, squares 8..15, vertical stripes 16..23,
// horizontal stripes from 24. The outermost ring has palette index firstColour; `extent` is
// the sphere's diameter, so extent / 2 rings are painted (none below 2).
void PaintSphere(HDC dc, int centreX, int centreY, int firstColour, int extent, int type);
