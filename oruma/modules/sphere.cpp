// The Sphere module: spheres stamped around the screen centre in a k-fold arrangement, every
// step at a new random radius and angle. The spheres are painted once per run into ten
// bitmaps whose rings start at different palette indices; a stamp copies the centre of one of
// them through a round clip region, so a step costs k block copies.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "modules/live_control.h"
#include "modules/modules.h"
#include "modules/paint_sphere.h"
#include "runtime/overlay.h"
#include "win/crt.h"
#include "win/system.h"

namespace {

constexpr int BitmapCount = 10;
constexpr float FullTurn = 6.2832f;

HDC MemoryDC;
HPALETTE MemoryPalette;
HGDIOBJ OriginalBitmap;  // the bitmap the memory DC held when it was made
HBITMAP Bitmaps[BitmapCount];

std::int16_t CentreX, CentreY;
int HalfDiagonal;
int Size;
int Symmetry;
float AngleStep;
int Type;
int ColourFactor;
DWORD EndTime;
bool WedgeClip, SecondCopy, RandomSize;

double Random01() { return crt::rand() / 32767.0; }

void SetSymmetry(ModuleRecord* self, int k) {
  // A stored value beyond the control's limit would ask for billions of stamps.
  Symmetry = std::min(k, self->maximum[1]);
  if (Symmetry != 0) AngleStep = FullTurn / static_cast<float>(Symmetry);
  if (Symmetry < 3) WedgeClip = false;
}

void ReleaseBitmaps() {
  if (MemoryDC) SelectObject(MemoryDC, OriginalBitmap);
  for (HBITMAP& b : Bitmaps) {
    if (b) DeleteObject(b);
    b = nullptr;
  }
}

void StartRun(ModuleRecord* self) {
  RandomizeControls(self);
  UpdateLinkedControls(self);
  // A size that follows a source is rendered at the largest size the source can ask for.
  Size = self->source[0] >= SourceOscillate ? self->rangeHi[0] : self->value[0];
  Size = std::max(Size, 1);  // drawn sizes are taken modulo it
  Type = self->value[2];
  const DWORD runSeconds = static_cast<DWORD>(self->value[3]);

  SetSymmetry(self, self->value[1]);
  ColourFactor = crt::rand() & 7;
  const int halfW = self->width / 2, halfH = self->height / 2;
  HalfDiagonal = static_cast<int>(std::sqrt(static_cast<double>(halfH) * halfH + static_cast<double>(halfW) * halfW));
  crt::rand();
  EndTime = GetTickCount() + runSeconds * 1000;

  WedgeClip = (Type & 1) != 0 && Symmetry >= 3;
  SecondCopy = (Type & 2) != 0;
  RandomSize = (Type & 4) != 0;
  CentreX = static_cast<std::int16_t>(halfW);
  CentreY = static_cast<std::int16_t>(halfH);

  if (!MemoryDC) return;
  for (int j = 0; j < BitmapCount; ++j) {
    Bitmaps[j] = CreateCompatibleBitmap(self->dc, Size + 2, Size + 2);
    if (!Bitmaps[j]) continue;  // that colour then stamps nothing
    SelectObject(MemoryDC, Bitmaps[j]);
    PaintSphere(MemoryDC, Size / 2, Size / 2, 20 * j, Size + 2, Type);
  }
}

// The clip region of one stamp: the disc of diameter s at (x, y), inside the wedge when the
// wedge clip is on.
HRGN StampRegion(int x, int y, int s, int j) {
  HRGN region = CreateEllipticRgn(x - s / 2, y - s / 2, x + s / 2, y + s / 2);
  if (!WedgeClip) return region;
  const double d = HalfDiagonal;
  const double a0 = j * static_cast<double>(AngleStep), a1 = (j + 1) * static_cast<double>(AngleStep);
  const POINT wedge[3] = {
      {CentreX, CentreY},
      {CentreX + static_cast<LONG>(std::sin(a0) * d), CentreY + static_cast<LONG>(std::cos(a0) * d)},
      {CentreX + static_cast<LONG>(std::sin(a1) * d), CentreY + static_cast<LONG>(std::cos(a1) * d)}};
  HRGN triangle = CreatePolygonRgn(wedge, 3, ALTERNATE);
  CombineRgn(region, region, triangle, RGN_AND);
  DeleteObject(triangle);
  return region;
}

void Stamp(HDC dc, HBITMAP bitmap, int x, int y, int s) {
  if (!bitmap) return;
  SelectObject(MemoryDC, bitmap);
  BitBlt(dc, x - s / 2, y - s / 2, s, s, MemoryDC, Size / 2 - s / 2, Size / 2 - s / 2, SRCCOPY);
}

}  // namespace

int SphereStep(ModuleRecord* self) {
  if (!MemoryDC) return 0;
  HDC dc = self->dc;
  const double d = HalfDiagonal;
  double a = Random01() * AngleStep;
  double radius = ControlIsLive(SourceVolume) ? SoundLevel(SourceVolume) * d + 1 : Random01() * d;
  // The level comes from another process and has no upper bound; keep it a number the
  // positions and the colour phase can hold.
  radius = std::isfinite(radius) ? std::clamp(radius, -1e6, 1e6) : 0;
  const int phase = d > 0 ? static_cast<int>(std::trunc(radius / d * 236)) * ColourFactor : 0;

  int s = RandomSize ? crt::rand() % Size + 10 : Size;
  if (ControlFollowsSource(self, 0)) s = LiveValue(self, 0);
  if (ControlFollowsSource(self, 1)) SetSymmetry(self, LiveValue(self, 1));
  s = std::min(s, Size);

  HBITMAP bitmap = Bitmaps[std::abs(phase / 20) % BitmapCount];
  for (int j = 0; j < Symmetry; ++j) {
    const double base = j * static_cast<double>(AngleStep);
    const int x = CentreX + static_cast<int>(std::trunc(std::sin(base + a) * radius));
    const int y = CentreY + static_cast<int>(std::trunc(std::cos(base + a) * radius));
    HRGN region = StampRegion(x, y, s, j);
    SelectClipRgn(dc, region);
    ExcludeOverlayRects();
    a = AngleStep - a;  // alternate wedges hold mirror images
    Stamp(dc, bitmap, x, y, s);
    if (SecondCopy) {
      // The second copy lands at (step - a) + j step with a already replaced: the first
      // stamp's own place, so it repeats the same pixels.
      const double again = base + (AngleStep - a);
      Stamp(dc, bitmap, CentreX + static_cast<int>(std::trunc(std::sin(again) * radius)),
            CentreY + static_cast<int>(std::trunc(std::cos(again) * radius)), s);
    }
    SelectClipRgn(dc, nullptr);
    DeleteObject(region);
  }

  if (static_cast<std::int32_t>(GetTickCount() - EndTime) > 0) {
    ReleaseBitmaps();
    StartRun(self);
  }
  ExcludeOverlayRects();
  return 0;
}

int SpherePrepare(ModuleRecord*) { return 0; }

int SphereCreate(ModuleRecord* self) {
  MemoryDC = CreateCompatibleDC(self->dc);
  if (!MemoryDC) return 0;
  OriginalBitmap = GetCurrentObject(MemoryDC, OBJ_BITMAP);
  // Entry i names hardware entry i + 10, where the animated palette's entry i is realised, so
  // the bitmaps hold the same values the window's palette indices paint.
  struct {
    WORD version;
    WORD count;
    PALETTEENTRY entries[236];
  } table{0x300, 236, {}};
  for (int i = 0; i < 236; ++i) table.entries[i] = {static_cast<BYTE>(i + 10), 0, 0, PC_EXPLICIT};
  MemoryPalette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&table));
  if (MemoryPalette) {
    SelectPalette(MemoryDC, MemoryPalette, FALSE);
    RealizePalette(MemoryDC);
  }
  return 0;
}

int SphereStart(ModuleRecord* self) {
  SpherePrepare(self);
  StartRun(self);
  return 0;
}

int SphereDestroy(ModuleRecord*) {
  ReleaseBitmaps();
  if (MemoryDC) DeleteDC(MemoryDC);
  MemoryDC = nullptr;
  if (MemoryPalette) DeleteObject(MemoryPalette);
  MemoryPalette = nullptr;
  OriginalBitmap = nullptr;
  return 0;
}
