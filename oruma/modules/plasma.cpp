// The Plasma module: a plasma cloud computed by recursive midpoint subdivision into an
// off-screen 8-bit image. While the computation proceeds depth-first from the top-left corner,
// the computed top-left square is shown now and then as a four-fold mirrored kaleidoscope; the
// image ends as such a kaleidoscope (by chance) or as the complete cloud, which is held for a
// while before the next one begins.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "modules/modules.h"
#include "modules/palette_dib.h"
#include "runtime/palette_engine.h"
#include "win/crt.h"
#include "win/memory.h"
#include "win/system.h"

namespace {

constexpr DWORD None = 0xFFFFFFFF;
constexpr int FirstProgress = 32;
constexpr int IterationsPerStep = 512;
// Depth-first, each level adds three rectangles: ample for any screen side below 2^30.
constexpr int StackEntries = 128;

struct Rect {
  std::int32_t x0, y0, x1, y1;
};

HGLOBAL imageHandle = nullptr, headerHandle = nullptr;
BYTE* image = nullptr;  // bottom-up: bitmap row 0 is the bottom screen row
BITMAPINFO* header = nullptr;
bool allocated = false;

int width, height;  // of the screen
int Wp, Hp;         // W' = width - 1, H' = height - 1
int halfWidth, halfHeight;
std::size_t stride;

Rect stack[StackEntries];  // entry 0 is never used
int top = 0;

float roughness;
DWORD updateDelay;
DWORD holdTime;
DWORD nextPreview = 0;
DWORD holdEnd = None;
bool held = false;
int progressShown = FirstProgress;

float Unit() { return static_cast<float>(crt::rand()) / static_cast<float>(crt::RandMax); }

bool Passed(DWORD when) { return GetTickCount() > when; }

BYTE& P(int x, int y) { return image[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)]; }

void Push(int x0, int y0, int x1, int y1) {
  if (top + 1 < StackEntries) stack[++top] = {x0, y0, x1, y1};
}

void Midpoint(int xa, int ya, int xm, int ym, int xb, int yb) {
  if (P(xm, ym) != 0) return;
  const int d = std::abs(ya - yb) + std::abs(xa - xb);
  int v = static_cast<int>((Unit() - 0.5f) * static_cast<float>(d) * roughness +
                           static_cast<float>((P(xb, yb) + P(xa, ya)) >> 1));
  if (v < 0) v = 5;
  if (v > 235) v = 231;
  P(xm, ym) = static_cast<BYTE>(v);
}

void Subdivide() {
  if (top == 0) return;
  const Rect r = stack[top--];
  if (r.x1 - r.x0 < 2 && r.y1 - r.y0 < 2) return;
  const int mx = (r.x0 + r.x1) >> 1, my = (r.y0 + r.y1) >> 1;
  Midpoint(r.x0, r.y0, mx, r.y0, r.x1, r.y0);
  Midpoint(r.x1, r.y0, r.x1, my, r.x1, r.y1);
  Midpoint(r.x0, r.y1, mx, r.y1, r.x1, r.y1);
  Midpoint(r.x0, r.y0, r.x0, my, r.x0, r.y1);
  P(mx, my) = static_cast<BYTE>((P(r.x0, r.y1) + P(r.x1, r.y1) + P(r.x0, r.y0) + P(r.x1, r.y0)) >> 2);
  Push(mx, r.y0, r.x1, my);
  Push(r.x0, r.y0, mx, my);
  Push(mx, my, r.x1, r.y1);
  Push(r.x0, my, mx, r.y1);
}

// The computed pixels along the screen's diagonal from the top-left corner. The walk stays
// inside the image on screens taller than wide.
int Progress() {
  const int limit = Wp < Hp ? Wp : Hp;
  int k = 0;
  while (k < limit && P(k, Hp - k) != 0) ++k;
  return k;
}

// Exchanges half of the pixels, in a checkerboard, with their point-mirrored partners.
void ExchangeCheckerboard() {
  bool toggle = false;
  for (int y = 0; y < height; ++y) {
    toggle = !toggle;
    for (int x = 0; x < width / 2; ++x) {
      toggle = !toggle;
      if (!toggle) continue;
      const BYTE t = P(x, y);
      P(x, y) = P(Wp - x, Hp - y);
      P(Wp - x, Hp - y) = t;
    }
  }
}

// The computed top-left square stretched onto the top-left quadrant, then mirrored into the
// other three.
void ShowKaleidoscope(HDC dc, int p) {
  StretchDIBits(dc, 0, 0, halfWidth, halfHeight, 0, height - p, p, p, image, header, DIB_PAL_COLORS, SRCCOPY);
  StretchBlt(dc, width - 1, height - 1, -halfWidth, -halfHeight, dc, 0, 0, halfWidth, halfHeight, SRCCOPY);
  StretchBlt(dc, width - 1, 0, -halfWidth, halfHeight, dc, 0, 0, halfWidth, halfHeight, SRCCOPY);
  StretchBlt(dc, 0, height - 1, halfWidth, -halfHeight, dc, 0, 0, halfWidth, halfHeight, SRCCOPY);
}

void Free(HGLOBAL& handle) {
  if (handle == nullptr) return;
  GlobalUnlock(handle);
  GlobalFree(handle);
  handle = nullptr;
}

bool Allocate() {
  Free(imageHandle);
  Free(headerHandle);
  GlobalCompact(0xFFFFFFFF);
  imageHandle = GlobalAlloc(GHND, stride * static_cast<std::size_t>(height + 3));
  image = imageHandle != nullptr ? static_cast<BYTE*>(GlobalLock(imageHandle)) : nullptr;
  headerHandle = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + PaletteEntries * sizeof(WORD));
  header = headerHandle != nullptr ? static_cast<BITMAPINFO*>(GlobalLock(headerHandle)) : nullptr;
  if (image == nullptr || header == nullptr) return false;
  InitPaletteDib(header, width, height, PaletteEntries);
  return true;
}

}  // namespace

int PlasmaStep(ModuleRecord* self) {
  if (!allocated) return 0;
  if (holdEnd != None && Passed(holdEnd)) {
    held = false;
    progressShown = FirstProgress;
    holdEnd = None;
    PlasmaStart(self);
  }
  if (held) return 0;

  const int p = Progress();
  if ((p > progressShown + 30 || top == 0) && Passed(nextPreview)) {
    bool finish;
    if (top != 0) {
      finish = p > (Wp < Hp ? Wp : Hp) / 2 && (crt::rand() & 3) == 0;
      ShowKaleidoscope(self->dc, p);
    } else {
      if (crt::rand() % 2 == 0) ExchangeCheckerboard();
      StretchDIBits(self->dc, 0, 0, width, height, 0, 0, width, height, image, header, DIB_PAL_COLORS, SRCCOPY);
      finish = true;
    }
    progressShown = p;
    if (finish) {
      held = true;
      holdEnd = GetTickCount() + holdTime;
      return 0;
    }
    nextPreview = GetTickCount() + updateDelay;
  }

  for (int n = 0; n < IterationsPerStep; ++n) Subdivide();
  return 0;
}

int PlasmaPrepare(ModuleRecord*) { return 0; }
int PlasmaCreate(ModuleRecord*) { return 0; }

int PlasmaStart(ModuleRecord* self) {
  RandomizeControls(self);
  UpdateLinkedControls(self);
  roughness = static_cast<float>(self->value[0] == 100 ? crt::rand() % 60 + 20 : self->value[0]) * 0.05f;
  updateDelay = static_cast<DWORD>(self->value[1]) * 1000;
  holdTime = static_cast<DWORD>(self->value[3]) * 1000;

  if (!allocated) {
    if (self->width < 1 || self->height < 1) return 0;
    width = self->width;
    height = self->height;
    Wp = width - 1;
    Hp = height - 1;
    halfWidth = width >> 1;
    halfHeight = height >> 1;
    stride = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
    allocated = Allocate();
    if (!allocated) {
      OutputDebugStringA("Could not allocate buffers");
      return 0;
    }
  }
  SetStretchBltMode(self->dc, COLORONCOLOR);

  top = 0;
  Push(0, 0, Wp, Hp);
  std::memset(image, 0, stride * static_cast<std::size_t>(height + 3));
  P(0, 0) = static_cast<BYTE>(crt::rand() % 236);
  P(0, Hp) = static_cast<BYTE>(crt::rand() % 236);
  P(Wp, 0) = static_cast<BYTE>(crt::rand() % 236);
  P(Wp, Hp) = static_cast<BYTE>(crt::rand() % 236);
  holdEnd = None;
  held = false;
  return 0;
}

int PlasmaDestroy(ModuleRecord*) {
  Free(imageHandle);
  Free(headerHandle);
  image = nullptr;
  header = nullptr;
  progressShown = FirstProgress;
  nextPreview = 0;
  held = false;
  allocated = false;
  return 0;
}
