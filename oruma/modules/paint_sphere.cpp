// Sphere painting: one filled shape per ring, from the outside in, each in the next palette
// index, so that the palette animation makes the rings pulse.

#include "modules/paint_sphere.h"

void PaintSphere(HDC dc, int centreX, int centreY, int firstColour, int extent, int type) {
  const HGDIOBJ previousPen = SelectObject(dc, GetStockObject(NULL_PEN));
  const int half = extent / 2;
  for (int i = 0; i < half; ++i) {
    const int radius = half - 1 - i;
    HBRUSH brush = CreateSolidBrush(PALETTEINDEX(static_cast<WORD>(((firstColour + i) % 236 + 236) % 236)));
    SelectObject(dc, brush);
    const int left = centreX - radius, top = centreY - radius;
    const int right = centreX + radius, bottom = centreY + radius;
    if (type < 8) {
      Ellipse(dc, left, top, right, bottom);
    } else if (type < 16) {
      Rectangle(dc, left, top, right, bottom);
    } else if (type < 24) {
      Rectangle(dc, left + 2 * i - 1, centreY - half, left + 2 * i + 3, centreY + half);
    } else {
      Rectangle(dc, centreX - half, top + 2 * i - 1, centreX + half, top + 2 * i + 3);
    }
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
  }
  if (previousPen) SelectObject(dc, previousPen);
}
