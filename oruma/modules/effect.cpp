// The Effect module: it draws nothing of its own. Every "Display Interval" seconds it transforms
// what the other modules painted: nested inverted rectangles, ellipses or stripes, a mirrored
// fold of the screen (optionally seeded with a zoomed copy of a random part of it), or small
// spheres whose colours continue the colours they land on.

#include <cstdint>

#include "modules/modules.h"
#include "modules/paint_sphere.h"
#include "runtime/palette_engine.h"
#include "win/crt.h"
#include "win/system.h"

namespace {

int Right, Bottom;  // W' and H'
int HalfWidth, HalfHeight;
int EffectType;
int StrengthX, StrengthY;
DWORD IntervalMilliseconds;
DWORD NextTime;

// Inverts nested rectangles, each sx and sy smaller on every side than the one before, so
// inverted and restored bands alternate.
void RectangleRings(HDC dc, int x, int y, int w, int h, int sx, int sy) {
  while (w > 0 && h >= 1) {
    PatBlt(dc, x, y, w, h, DSTINVERT);
    w -= 2 * sx;
    x += sx;
    y += sy;
    h -= 2 * sy;
  }
}

// Inverts the outlines of nested ellipses with a pen as wide as a third of the two steps.
void EllipseRings(HDC dc, int x, int y, int w, int h, int sx, int sy) {
  const int previousMode = SetROP2(dc, R2_NOT);
  HPEN pen = CreatePen(PS_SOLID, (sx + sy) / 3, RGB(0, 0, 0));
  const HGDIOBJ previousPen = SelectObject(dc, pen);
  const HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
  int l = x, t = y, r = x + w, b = y + h;
  while (r > l && b > t) {
    Ellipse(dc, l, t, r, b);
    l += sx;
    r -= sx;
    t += sy;
    b -= sy;
  }
  SelectObject(dc, previousPen);
  SelectObject(dc, previousBrush);
  SetROP2(dc, previousMode);
  DeleteObject(pen);
}

int SignedRandomBelow(int n) {
  const int v = crt::rand() % n;
  return (crt::rand() & 1) ? -v : v;
}

int RandomBelow(int n) {
  const int r = crt::rand();
  return n > 0 ? r % n : 0;
}

// Mirrors the top-left block of (0, 0, w, h) into the other three quarters, after folding that
// block itself depth - 1 times; the result tiles 2^depth x 2^depth mirrored copies of the
// top-left block of the screen. With zoom, the innermost block is first filled with a stretched
// copy of a random part of the screen.
void MirrorFold(ModuleRecord* self, int w, int h, int depth, bool zoom) {
  HDC dc = self->dc;
  const int hw = w >> 1, hh = h >> 1;
  if (depth >= 2) MirrorFold(self, hw, hh, depth - 1, zoom);
  if (zoom && depth == 1) {
    const int a = SignedRandomBelow((w >> 2) + 1);
    const int b = SignedRandomBelow((h >> 2) + 1);
    const int sh = hh + b, sw = hw + a;
    const int sy = RandomBelow(self->height - sh);
    const int sx = RandomBelow(self->width - sw);
    StretchBlt(dc, 0, 0, hw + 1, hh + 1, dc, sx, sy, sw, sh, SRCCOPY);
  }
  // A negative extent mirrors; the copy's origin pixel is its last one, at x = w (y = h).
  StretchBlt(dc, w, 0, -hw, hh, dc, 0, 0, hw, hh, SRCCOPY);
  StretchBlt(dc, 0, h, w, -hh, dc, 0, 0, w, hh, SRCCOPY);
  GdiFlush();
}

void Stripes(ModuleRecord* self, int sx, int sy) {
  HDC dc = self->dc;
  bool toggle = false;
  for (int x = 0; x < self->width - sx; x += sx) {
    toggle = !toggle;
    if (toggle) PatBlt(dc, x, 0, sx, self->height, DSTINVERT);
  }
  for (int y = 0; y < self->height - sy; y += sy) {
    toggle = !toggle;
    if (toggle) PatBlt(dc, 0, y, self->width, sy, DSTINVERT);
  }
}

// Small spheres at random pixels, each starting from the palette entry nearest to the colour
// it lands on.
void SphereSprinkle(ModuleRecord* self, int sx, int sy, int shape) {
  HDC dc = self->dc;
  const int size = sy % 30;
  const int count = sx % 20;
  HPALETTE palette = self->palette ? self->palette->palette : nullptr;
  if (!palette) palette = static_cast<HPALETTE>(GetCurrentObject(dc, OBJ_PAL));
  for (int n = 0; n < count; ++n) {
    const int x = RandomBelow(Right);
    const int y = RandomBelow(Bottom);
    const UINT nearest = GetNearestPaletteIndex(palette, GetPixel(dc, x, y));
    const int first = nearest == CLR_INVALID ? 0 : static_cast<int>(nearest % 236);
    PaintSphere(dc, x, y, first, size, shape);
  }
}

void ApplyEffect(ModuleRecord* self) {
  HDC dc = self->dc;
  int x = StrengthX + (crt::rand() & 7);
  int y = StrengthY + (crt::rand() & 7);
  // A damaged set can give steps below the limits; a step of 0 would never end the rings.
  x = x < 1 ? 1 : x;
  y = y < 1 ? 1 : y;
  const int e = EffectType;
  if (e == 0 || e == 2) {
    RectangleRings(dc, 0, 0, Right, Bottom, x, y);
    if (e == 2) RectangleRings(dc, 0, 0, Right, Bottom, y, x);
  } else if (e == 1 || e == 3) {
    EllipseRings(dc, 0, 0, Right, Bottom, x, y);
    if (e == 3) EllipseRings(dc, 0, 0, Right, Bottom, y, x);
  } else if (e == 4 || e == 5) {
    // The quarters in the order top-left, bottom-right, top-right, bottom-left.
    const int corners[4][2] = {{0, 0}, {HalfWidth, HalfHeight}, {HalfWidth, 0}, {0, HalfHeight}};
    for (const auto& c : corners) {
      if (e == 4)
        RectangleRings(dc, c[0], c[1], HalfWidth, HalfHeight, x / 2, y / 2);
      else
        EllipseRings(dc, c[0], c[1], HalfWidth, HalfHeight, x / 2, y / 2);
    }
  } else if (e >= 6 && e <= 11) {
    MirrorFold(self, self->width, self->height, e - 5, false);
  } else if (e >= 12 && e <= 17) {
    MirrorFold(self, self->width, self->height, e - 11, true);
  } else if (e == 18) {
    Stripes(self, x, y);
  } else if (e == 19 || e == 20) {
    MirrorFold(self, self->width, self->height, crt::rand() % 6 + 1, e == 20);
  } else if (e >= 21 && e <= 24) {
    SphereSprinkle(self, x, y, 1 + 8 * (e - 21));
  } else if (e == 25) {
    SphereSprinkle(self, x, y, crt::rand() % 30);
  }
  GdiFlush();
}

}  // namespace

int EffectStep(ModuleRecord* self) {
  if (static_cast<std::int32_t>(GetTickCount() - NextTime) < 0) return 0;
  ApplyEffect(self);
  EffectStart(self);
  return 0;
}

int EffectPrepare(ModuleRecord*) { return 0; }

int EffectCreate(ModuleRecord* self) {
  Right = self->width - 1;
  Bottom = self->height - 1;
  HalfWidth = self->width >> 1;
  HalfHeight = self->height >> 1;
  return 0;
}

int EffectStart(ModuleRecord* self) {
  RandomizeControls(self);
  UpdateLinkedControls(self);
  EffectType = self->value[0];
  StrengthX = self->value[1];
  StrengthY = self->value[2];
  IntervalMilliseconds = static_cast<DWORD>(self->value[3]) * 1000;
  NextTime = GetTickCount() + IntervalMilliseconds;
  SetStretchBltMode(self->dc, COLORONCOLOR);
  return 0;
}

int EffectDestroy(ModuleRecord*) { return 0; }
