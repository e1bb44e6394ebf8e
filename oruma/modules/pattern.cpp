// The Pattern module: full-screen interference images. Sums of waves along x and along y,
// optionally warped by a turbulence of the coordinates, are folded into palette indices by one
// of 21 pixel rules. An image is painted from the border inward, three rings of pixels a step,
// each ring as four one-pixel-high or one-pixel-wide bitmaps; the finished image is held, then
// the next one is painted over it.

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "modules/modules.h"
#include "modules/palette_dib.h"
#include "runtime/palette_engine.h"
#include "win/crt.h"
#include "win/memory.h"
#include "win/system.h"

namespace {

constexpr int MaxWaves = 31;
constexpr int Members = 21;
constexpr int RingsPerStep = 3;
constexpr float SineUnit = 3.051944e-5f;  // 1 / 32766
constexpr SIZE_T HeaderBytes = 1064;      // the header and a colour table of 256 entries
constexpr float TurbulenceScale[5] = {1100000.125f, 30000.0f, 50000.0f, 1100000.0f, 30000.0f};

struct Buffer {
  HGLOBAL handle = nullptr;
  void* data = nullptr;

  bool Allocate(SIZE_T bytes) {
    handle = GlobalAlloc(GHND, bytes);
    data = handle != nullptr ? GlobalLock(handle) : nullptr;
    return data != nullptr;
  }
  void Free() {
    if (handle != nullptr) {
      GlobalUnlock(handle);
      GlobalFree(handle);
    }
    handle = nullptr;
    data = nullptr;
  }
};

Buffer columnBuffer, rowBuffer, lineBuffer, headerBuffer, waveBuffer;
std::int32_t* X = nullptr;  // W' + 2 column sums
std::int32_t* Y = nullptr;  // H' + 2 row sums
BYTE* line = nullptr;       // one ring side's pixels
BITMAPINFO* header = nullptr;
std::int16_t* T = nullptr;  // the wave table
bool allocated = false;

int Wp, Hp;  // W' = width - 1, H' = height - 1
int screenWidth, screenHeight;
float fx[MaxWaves], fy[MaxWaves];
int ox, oy;  // wave offsets
RECT ring;

int waves;
int member;
DWORD hold;
bool turbulent;
int kind;
float K;
int M;
int p;
float sx, sy;
int shift;
DWORD nextImage;
bool toggle = false;  // flipped by the toggling members at every pixel, never reset

float Unit() { return static_cast<float>(crt::rand()) / static_cast<float>(crt::RandMax); }

// Truncation as the processor does it: a value beyond the 32-bit range (or not a number)
// becomes the integer indefinite, 0x80000000.
std::int64_t Trunc(float v) {
  if (!(v > -2147483648.0f && v < 2147483648.0f)) return INT32_MIN;
  return static_cast<std::int64_t>(v);
}

// The wave table read at |trunc(v)| & 2047.
int Wave(float v) { return T[std::llabs(Trunc(v)) & 2047]; }

// The sine table read for the turbulence warp: the scaled value truncated to 16 bits first.
int WarpSine(float v) {
  const auto i = static_cast<std::int16_t>(static_cast<std::uint32_t>(Trunc(v)));
  return SineTable[std::abs(static_cast<int>(i)) & 2047];
}

// a mod n for an index into X or Y: 0 when there is nothing to take the rest of.
int Mod(std::int64_t a, int n) { return n > 0 ? static_cast<int>(((a % n) + n) % n) : 0; }

int Abs(int v) { return v < 0 ? -v : v; }

void Warp(int& x, int& y) {
  const auto scaled = [](float v) { return v / K * 2048.0f; };
  switch (kind) {
    case 0:
    case 1:
    case 2: {
      float g;
      if (kind == 2) {
        g = static_cast<float>(WarpSine(scaled(static_cast<float>(X[x]))) +
                               WarpSine(scaled(static_cast<float>(Y[y])))) *
            SineUnit;
      } else {
        const float d = kind == 0 ? static_cast<float>((x - Wp / 2) * (x - Wp / 2) + (y - Hp / 2) * (y - Hp / 2))
                                  : static_cast<float>(X[x] + Y[y]);
        g = static_cast<float>(WarpSine(scaled(d))) * SineUnit;
      }
      y = static_cast<int>(std::llabs(Trunc(static_cast<float>(y) * g)));
      x = static_cast<int>(std::llabs(Trunc(static_cast<float>(x) * g)));
      break;
    }
    case 3: {
      const float d = static_cast<float>((x - Wp / 2) * (x - Wp / 2) + (y - Hp / 2) * (y - Hp / 2)) / K;
      y = static_cast<int>(std::llabs(Trunc(static_cast<float>(y) * d)) % screenHeight);
      x = static_cast<int>(std::llabs(Trunc(static_cast<float>(x) * d)) % screenWidth);
      break;
    }
    default:
      for (int pass = 0; pass < 2; ++pass) {
        const float g = static_cast<float>(WarpSine(scaled(static_cast<float>(X[x] + Y[y])))) * SineUnit;
        y = static_cast<int>(std::llabs(Trunc(static_cast<float>(y) * g)));
        x = static_cast<int>(std::llabs(Trunc(static_cast<float>(x) * g)));
      }
      break;
  }
}

bool Toggle() {
  toggle = !toggle;
  return toggle;
}

// The XOR band of members 2 and 17: its row part is taken before the warp.
int XorBand(int x, int rowPart) { return static_cast<int>(Trunc(static_cast<float>(x) * sx) % 236) ^ rowPart; }

// v, or one of the mirrored sums, by q = (v / M) mod 4 (members 1, 4, 7 and 15).
int Quadrant(int v, int x, int y, bool absolute) {
  const int xm = Wp - x, ym = Hp - y;
  const auto pick = [&](int s) { return absolute ? Abs(s) : s; };
  switch ((v / M) % 4) {
    case 1: return pick(X[xm] + Y[ym]);
    case 2: return pick(X[x] + Y[ym]);
    case 3: return pick(X[xm] + Y[y]);
    default: return v;
  }
}

// Member 6's sum of the single waves, over n.
int WaveSum(int x, int y) {
  int sum = 0;
  for (int k = 0; k < waves; ++k) sum += Abs(Wave(static_cast<float>(y) / fy[k]) + Wave(static_cast<float>(x) / fx[k]));
  return sum / waves;
}

int Evaluate(int x, int y) {
  const int s = shift;
  const int rowPart = static_cast<int>(Trunc(static_cast<float>(y) * sy) % 236);
  if (member == 20) {
    if (Toggle() && turbulent) Warp(x, y);
    const int v = Abs(Wave(static_cast<float>(x) / fx[0]) + Wave(static_cast<float>(y) / fy[0]));
    return v >> (s + 1);
  }
  if (turbulent) Warp(x, y);
  const int xm = Wp - x, ym = Hp - y;
  const int A = X[x] + Y[y];
  const int B = X[xm] + Y[ym];
  switch (member) {
    case 0: return A >> s;
    case 1: return Quadrant(A, x, y, false) >> s;
    case 2: return ((A >> s) % 20) + XorBand(x, rowPart) / p;
    case 3: return Abs(A) >> s;
    case 4: return Quadrant(Abs(A), x, y, true) >> s;
    case 5: return ((Abs(A) >> s) % 20) + XorBand(x, rowPart) / p;
    case 6: return WaveSum(x, y) >> s;
    case 7: return Quadrant(WaveSum(x, y), x, y, true) >> s;
    case 8: {
      int v = WaveSum(x, y);
      switch ((v / M) % 3) {
        case 1: v = Abs(B); break;
        case 2: v = Abs(X[Mod(2 * x, Wp)] + Y[Mod(2 * y, Hp)]); break;
        default: break;
      }
      return v >> s;
    }
    case 9: {
      int v = A;
      switch ((x + y) % 4) {
        case 1: v = B; break;
        case 2: v = X[x] + Y[ym]; break;
        case 3: v = X[xm] + Y[y]; break;
        default: break;
      }
      return v >> s;
    }
    case 10: return (Toggle() ? Abs(A) : Abs(B)) >> s;
    case 11: return (Abs(A) >> s) & (Abs(B) >> s);
    case 12: return (Abs(A) >> s) + ((Abs(B) >> s) & 15);
    case 13: return (Abs(A) + Abs(B)) >> (s + 1);
    case 14: {
      const int g = A >> (s + 6);
      return Abs(Y[Mod(y + 100 * g, Hp)] + X[Mod(x + 100 * g, Wp)]) >> s;
    }
    case 15: return Quadrant(Toggle() ? Abs(A) : Abs(B), x, y, true) >> s;
    case 16: {
      const int j = Toggle() ? 0 : 1;
      return Abs(Wave(static_cast<float>(x) / fx[j]) + Wave(static_cast<float>(y) / fy[j])) >> (s + 1);
    }
    case 17: return Toggle() ? A >> s : XorBand(x, rowPart);
    case 18:
      if (Toggle()) {
        shift = 7;
        return Abs(A) >> shift;
      }
      shift = 5;
      return Abs(B) >> shift;
    case 19:
      // The first form reads X at the row; on a screen taller than wide that stops at the
      // last column.
      if (Toggle()) return (Abs(A) >> s) + ((Abs(B) >> s) & 7) + ((Abs(X[y < Wp ? y : Wp] + Y[ym]) >> s) & 7);
      return (Abs(B) >> s) + ((Abs(X[xm] + Y[y]) >> s) & 7) + ((Abs(A) >> s) & 7);
    default: return 0;
  }
}

BYTE Pixel(int x, int y) {
  const int v = Evaluate(x, y) % 236;
  return static_cast<BYTE>(v < 0 ? v + 236 : v);
}

void SetBitmapSize(int width, int height) {
  header->bmiHeader.biWidth = width;
  header->bmiHeader.biHeight = height;
}

// A row of pixels P(l..r, y), its r - l + 1 pixels stretched over `span` screen pixels at x0.
void PaintRow(HDC dc, int l, int r, int y, int x0, int span) {
  const int count = r - l + 1;
  for (int x = l; x <= r; ++x) line[x - l] = Pixel(x, y);
  SetBitmapSize(Wp + 1, 1);
  StretchDIBits(dc, x0, y, span, 1, 0, 0, count, 1, line, header, DIB_PAL_COLORS, SRCCOPY);
}

// A column of pixels P(x, t..b), one pixel wide: each bitmap row takes 4 bytes, the bottom
// screen row first.
void PaintColumn(HDC dc, int x, int t, int b) {
  const int count = b - t + 1;
  for (int y = t; y <= b; ++y) line[4 * (b - y)] = Pixel(x, y);
  SetBitmapSize(1, count);
  StretchDIBits(dc, x, t, 1, count, 0, 0, 1, count, line, header, DIB_PAL_COLORS, SRCCOPY);
}

void FillSums() {
  for (int y = 0; y <= Hp; ++y) {
    int sum = 0;
    for (int k = 0; k < waves; ++k) sum += Wave(static_cast<float>(oy + y) / fy[k]);
    Y[y] = sum / waves;
  }
  for (int x = 0; x <= Wp; ++x) {
    int sum = 0;
    for (int k = 0; k < waves; ++k) sum += Wave(static_cast<float>(ox + x) / fx[k]);
    X[x] = sum / waves;
  }
}

}  // namespace

int PatternStep(ModuleRecord* self) {
  if (!allocated) return 0;
  if (GetTickCount() < nextImage) return GiveUpFrame;
  for (int n = 0; n < RingsPerStep; ++n) {
    const LONG l = ring.left, t = ring.top, r = ring.right, b = ring.bottom;
    PaintRow(self->dc, l, r, t, l, r - l + 3);
    PaintRow(self->dc, l, r, b, l - 1, r - l + 2);
    PaintColumn(self->dc, l, t, b);
    PaintColumn(self->dc, r, t, b);
    ring = {l + 1, t + 1, r - 1, b - 1};
    if (ring.right < ring.left || ring.top > ring.bottom) {
      nextImage = GetTickCount() + hold;
      PatternStart(self);
      return 0;
    }
  }
  return 0;
}

int PatternPrepare(ModuleRecord*) { return 0; }

int PatternCreate(ModuleRecord* self) {
  allocated = false;
  if (self->width < 1 || self->height < 1) return 0;
  Wp = self->width - 1;
  Hp = self->height - 1;
  screenWidth = self->width;
  screenHeight = self->height;
  const int longest = Wp > Hp ? Wp : Hp;
  const bool ok = columnBuffer.Allocate(static_cast<SIZE_T>(Wp + 2) * 4) &&
                  rowBuffer.Allocate(static_cast<SIZE_T>(Hp + 2) * 4) &&
                  lineBuffer.Allocate(static_cast<SIZE_T>(longest + 2) * 4) && headerBuffer.Allocate(HeaderBytes) &&
                  waveBuffer.Allocate(WaveSamples * sizeof(std::int16_t));
  if (!ok) {
    OutputDebugStringA("Could not allocate buffers");
    return 0;
  }
  X = static_cast<std::int32_t*>(columnBuffer.data);
  Y = static_cast<std::int32_t*>(rowBuffer.data);
  line = static_cast<BYTE*>(lineBuffer.data);
  header = static_cast<BITMAPINFO*>(headerBuffer.data);
  T = static_cast<std::int16_t*>(waveBuffer.data);
  InitPaletteDib(header, Wp + 1, 1, PaletteEntries);
  nextImage = GetTickCount();
  allocated = true;
  return 0;
}

int PatternStart(ModuleRecord* self) {
  if (!allocated) return 0;
  RandomizeControls(self);
  UpdateLinkedControls(self);

  // The frequency arrays hold 31 waves; a stored range may reach beyond the limits.
  waves = self->value[0] < 1 ? 1 : (self->value[0] > MaxWaves ? MaxWaves : self->value[0]);
  float t = static_cast<float>(self->value[1]) * 0.01f;
  member = self->value[2];
  hold = static_cast<DWORD>(self->value[3]) * 1000;
  kind = self->value[4];
  const int density = self->value[5];

  if (member > Members - 1 || member < 0) {
    waves = crt::rand() % waves + 1;
    member = crt::rand() % Members;
  }
  ring = {0, 0, Wp, Hp};
  SetStretchBltMode(self->dc, COLORONCOLOR);

  ox = crt::rand() % 236;
  oy = crt::rand() % 236;
  sx = Unit() + 0.05f;
  sy = Unit() + 0.05f;
  crt::rand();
  crt::rand();

  turbulent = t > 0.009f;
  if (t > 0.99f) {
    turbulent = crt::rand() % 3 == 0;
    t = Unit();
  }
  if (kind > 4 || kind < 0) kind = crt::rand() % 5;
  K = (1.0f - t) * TurbulenceScale[kind];

  M = crt::rand() % 12000 + 1 + 2048;
  p = crt::rand() % 12 + 1;
  shift = 6 + (crt::rand() & 1);

  float f;
  switch (crt::rand() % 3) {
    case 0:
      MakeTriangleWave(T);
      f = 0.04f;
      break;
    case 1:
      CopySineWave(T);
      f = 0.04f;
      break;
    default:
      MakeRandomWalkWave(T);
      f = 0.2f;
      break;
  }
  if ((crt::rand() & 3) == 0) {
    RoughenWave(T);
    f += 0.2f;
  }
  f += static_cast<float>(density) * 0.01f * 1.4f;
  for (int k = 0; k < MaxWaves; ++k) {
    fx[k] = 0.2f * Unit() + f;
    fy[k] = 0.2f * Unit() + f;
  }

  if (member < 3 || member > 8)
    for (int i = 0; i < WaveSamples; ++i) T[i] = static_cast<std::int16_t>(Abs(T[i]));
  FillSums();
  return 0;
}

int PatternDestroy(ModuleRecord*) {
  for (Buffer* b : {&columnBuffer, &rowBuffer, &lineBuffer, &headerBuffer, &waveBuffer}) b->Free();
  X = Y = nullptr;
  line = nullptr;
  header = nullptr;
  T = nullptr;
  allocated = false;
  return 0;
}
