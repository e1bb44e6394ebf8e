// The shape pen: shapes at a point and along a segment.

#include "modules/shape_pen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "win/crt.h"

namespace {

constexpr float TwoPi = 6.2831855f;

// The group member that is filled and outlined in the colour: 0..2 -> 1, 3..5 -> 4, 6.. -> 7.
int FilledInColour(int fillStyle) {
  if (fillStyle < 3) return 1;
  if (fillStyle < 6) return 4;
  return 7;
}

struct Walk {
  ShapePen pen;
  RECT reach;  // centres outside it draw nothing visible
};

void WalkPoint(int x, int y, LPARAM data) {
  Walk& walk = *reinterpret_cast<Walk*>(data);
  ShapePen& pen = walk.pen;
  if (pen.counter == 0) {
    if (x >= walk.reach.left && x < walk.reach.right && y >= walk.reach.top && y < walk.reach.bottom)
      DrawShape(x, y, &pen);
    pen.angle += pen.spin;
  }
  pen.counter = pen.counter >= pen.spacing ? 0 : pen.counter + 1;
}

}  // namespace

void InitShapePen(ShapePen* pen, HDC dc, int sides, int fillStyle, std::uint32_t spacing, int size, float spin) {
  if (size >= 1 && size <= 3) sides = 1;  // too small for a polygon
  if ((size >= 1 && size <= 2) || sides == 2) fillStyle = FilledInColour(fillStyle);
  pen->dc = dc;
  pen->fillStyle = static_cast<std::uint8_t>(fillStyle);
  pen->sides = static_cast<std::uint8_t>(sides);
  pen->spacing = spacing;
  pen->size = static_cast<float>(size);
  pen->spin = spin;
  const float r = static_cast<float>(crt::rand()) / static_cast<float>(crt::RandMax);
  pen->shrink = 1.0f / (4.0f * r + 1.5f);
  pen->counter = 0;
  pen->angle = 0.0f;
}

void SelectShapeTools(ShapePen* pen, COLORREF colour) {
  if (pen->dc == nullptr) return;
  if (pen->sides < 2) {
    SelectObject(pen->dc, CreatePen(PS_SOLID, static_cast<int>(pen->size), colour));
    return;
  }
  switch (pen->fillStyle) {
    case 0:
    case 3:
    case 6:
      SelectObject(pen->dc, CreatePen(PS_SOLID, 0, RGB(0, 0, 0)));
      SelectObject(pen->dc, CreateSolidBrush(colour));
      break;
    case 1:
    case 4:
    case 7:
      SelectObject(pen->dc, CreatePen(PS_SOLID, 0, colour));
      SelectObject(pen->dc, CreateSolidBrush(colour));
      break;
    case 2:
    case 5:
    case 8:
      SelectObject(pen->dc, CreatePen(PS_SOLID, 0, colour));
      SelectObject(pen->dc, GetStockObject(HOLLOW_BRUSH));
      break;
    default: break;
  }
}

void ReleaseShapeTools(ShapePen* pen) {
  if (pen->dc == nullptr) return;
  // Deleting a stock object (the hollow brush, or a pen that was never replaced) does nothing.
  DeleteObject(SelectObject(pen->dc, GetStockObject(BLACK_PEN)));
  DeleteObject(SelectObject(pen->dc, GetStockObject(BLACK_BRUSH)));
}

void DrawShape(int x, int y, const ShapePen* pen) {
  if (pen->sides < 2 && pen->fillStyle < 3) {
    // With the wide pen a line of length 0 paints a round dot.
    MoveToEx(pen->dc, x, y, nullptr);
    LineTo(pen->dc, x, y);
    return;
  }
  POINT corners[256];
  const int n = pen->sides;
  const float step = n > 0 ? TwoPi / static_cast<float>(n) : 0.0f;
  float a = pen->angle;
  for (int i = 0; i < n; ++i) {
    corners[i].x = x + static_cast<int>(std::sin(a) * pen->size);
    corners[i].y = y + static_cast<int>(std::cos(a) * pen->size);
    a += step;
  }
  if (pen->fillStyle < 3) {
    Polygon(pen->dc, corners, n);
    return;
  }
  ShapePen nested = *pen;
  nested.fillStyle = static_cast<std::uint8_t>(pen->fillStyle - 3);
  nested.size = pen->size * pen->shrink + 1.0f;
  for (int i = 0; i < n; ++i) DrawShape(corners[i].x, corners[i].y, &nested);
}

void DrawShapeLine(int x0, int y0, int x1, int y1, const ShapePen* pen) {
  // Two ends that coincide make no segment: nothing is drawn.
  if (x0 == x1 && y0 == y1) return;
  if (pen->sides < 2) {
    MoveToEx(pen->dc, x0, y0, nullptr);
    LineTo(pen->dc, x1, y1);
    return;
  }
  // The walk works on a copy, so the caller's pen keeps its angle, counter and spin. The spin
  // is spread over the shapes of the segment, which so turn by about one frame's spin.
  Walk walk{*pen, {}};
  walk.pen.counter = 0;
  // A segment may run far beyond the screen (a star just passing the camera): shapes there
  // are skipped, though still counted. A shape reaches at most its size plus two nested sizes
  // (each at most size + 1) and a dot's half width from its centre.
  if (GetClipBox(pen->dc, &walk.reach) == ERROR) return;
  const auto margin = static_cast<LONG>(4.0f * std::fabs(pen->size) + 8.0f);
  walk.reach = {walk.reach.left - margin, walk.reach.top - margin, walk.reach.right + margin,
                walk.reach.bottom + margin};
  const int length = std::max(std::abs(x0 - x1), std::abs(y0 - y1));
  walk.pen.spin = pen->spin / (static_cast<float>(length) / static_cast<float>(pen->spacing));
  LineDDA(x1, y1, x0, y0, WalkPoint, reinterpret_cast<LPARAM>(&walk));
}
