// The drawing calls of the layer's own on Windows: a batch of drawing is the system's own batch,
// flushed at its end.

#define SAVERS_WIN32_BACKEND
#include "layer/display.h"
#include "win/gdi.h"

namespace layer::gfx {

struct DrawingBatch::Held {};

DrawingBatch::DrawingBatch(HDC) {}

DrawingBatch::~DrawingBatch() { GdiFlush(); }

}  // namespace layer::gfx
