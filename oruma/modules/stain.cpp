// The Stain module: two to four random nodes, each with a colour, define a field over the
// screen, and one of ten pixel rules turns a pixel's squared distances to the nodes into a
// palette index. The image spreads from a line through the centre outward, four rings of
// pixels a step, is held for a while, and then a new stain spreads over it.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "modules/modules.h"
#include "modules/palette_dib.h"
#include "win/crt.h"
#include "win/memory.h"
#include "win/system.h"

namespace {

constexpr int MaxNodes = 4;
constexpr int Slots = 5;  // distance slots per column and per row
constexpr int RingsPerStep = 4;
constexpr int Colours = 236;

struct Node {
  std::int32_t x, y;
  std::int32_t colour;
};

// The bitmap header of one line of pixels, with a colour table of palette indices 0..235.
struct LineHeader {
  BITMAPINFOHEADER header;
  WORD colours[256];
};

std::int16_t Right, Bottom;  // W' and H'
Node Nodes[MaxNodes];
std::int32_t* ColumnDistance;  // (x - node.x)^2 at [x * Slots + k]
std::int32_t* RowDistance;     // (y - node.y)^2 at [y * Slots + k]
BYTE* LineBuffer;
LineHeader* Header;
int NodeCount;
int Rule;
DWORD HoldMilliseconds;
int Diagonal;
float StripeX, StripeY;
int RingLeft, RingTop, RingRight, RingBottom;
DWORD NextImage;
bool Toggle;  // flipped by the toggling rule; never reset

bool Ready() { return ColumnDistance && RowDistance && LineBuffer && Header; }

// The four blocks, in the order ColumnDistance, RowDistance, LineBuffer, Header.
HGLOBAL Blocks[4];

template <class T>
T* Allocate(int slot, SIZE_T bytes) {
  Blocks[slot] = GlobalAlloc(GPTR, bytes);
  return Blocks[slot] ? static_cast<T*>(GlobalLock(Blocks[slot])) : nullptr;
}

void FreeBlocks() {
  for (HGLOBAL& block : Blocks) {
    if (block) {
      GlobalUnlock(block);
      GlobalFree(block);
    }
    block = nullptr;
  }
  ColumnDistance = RowDistance = nullptr;
  LineBuffer = nullptr;
  Header = nullptr;
}

double Random01() { return crt::rand() / 32767.0; }

std::int32_t SquaredDistance(int x, int y, int k) { return ColumnDistance[x * Slots + k] + RowDistance[y * Slots + k]; }

// A node's distance as a palette index: 0 at the node, 236 a screen diagonal away.
int DistanceIndex(int x, int y, int k) {
  return static_cast<int>(std::sqrt(static_cast<double>(SquaredDistance(x, y, k))) / Diagonal * Colours);
}

int XorRule(int x, int y) {
  int v = 0;
  for (int k = 0; k < NodeCount; ++k) v ^= DistanceIndex(x, y, k);
  return v % Colours;
}

int OrRule(int x, int y) {
  int v = 0;
  for (int k = 0; k < NodeCount; ++k) v |= DistanceIndex(x, y, k);
  return v % Colours;
}

int SumRule(int x, int y) {
  int v = 0;
  for (int k = 0; k < NodeCount; ++k) v += DistanceIndex(x, y, k);
  return v % Colours;
}

// The colours weighted by squared distance. The weighted sum is taken in 64 bits: on large
// screens it passes the 32-bit range, and the picture should not depend on the screen size.
int WeightedRule(int x, int y) {
  std::int64_t weighted = 0, total = 0;
  for (int k = 0; k < NodeCount; ++k) {
    const std::int32_t d = SquaredDistance(x, y, k);
    weighted += std::int64_t{Nodes[k].colour} * d;
    total += d;
  }
  const std::int64_t divisor = total >> 2;
  return divisor == 0 ? 0 : static_cast<int>((weighted / divisor) % Colours);
}

int StripeRule(int x, int y) {
  const int a = static_cast<int>(std::floor(static_cast<float>(y) * StripeY)) % Colours;
  const int b = static_cast<int>(std::floor(static_cast<float>(x) * StripeX)) % Colours;
  return (a ^ b) % Colours;
}

// 32-bit arithmetic that wraps, as the field's sums are designed to.
std::int32_t Wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }
std::int32_t WrapMul(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

int FieldRule(int x, int y) {
  std::int32_t vx = 0, vy = 0;
  for (int k = 0; k < NodeCount; ++k) {
    const std::int32_t d = SquaredDistance(x, y, k);
    if (d == 0) return 0;
    const std::int32_t ux = Nodes[k].x - x, uy = Nodes[k].y - y;
    const std::int32_t cross = WrapMul(uy, ux);
    vx = Wrap(std::int64_t{vx} + WrapMul(WrapMul(WrapMul(Nodes[k].colour, ux), cross), 16) / d);
    vy = Wrap(std::int64_t{vy} + WrapMul(WrapMul(WrapMul(Nodes[k].colour, uy), cross), 16) / d);
  }
  const double sx = vx >> 4, sy = vy >> 4;
  return (static_cast<int>(std::sqrt(sy * sy + sx * sx)) >> 7) % Colours;
}

int Pixel(int x, int y) {
  switch (Rule) {
    case 0: return XorRule(x, y);
    case 1: return WeightedRule(x, y);
    case 2: return SumRule(x, y);
    case 3: return StripeRule(x, y);
    case 4: return OrRule(x, y);
    case 5: return FieldRule(x, y);
    case 6: Toggle = !Toggle; return Toggle ? SumRule(x, y) : WeightedRule(x, y);
    case 7: {
      const int q = WeightedRule(x, y) / 20 % 3;
      return q == 0 ? XorRule(x, y) : q == 1 ? WeightedRule(x, y) : OrRule(x, y);
    }
    case 8: {
      const int q = WeightedRule(x, y) / 20 % 3;
      return q == 0 ? XorRule(x, y) : q == 1 ? XorRule(Right - x, y) : XorRule(x, Bottom - y);
    }
    case 9: {
      const int q = WeightedRule(x, y) / 20 % 3;
      return q == 0   ? WeightedRule(Right - x, y)
             : q == 1 ? WeightedRule(x, Bottom - y)
                      : WeightedRule(Right - x, Bottom - y);
    }
    default: return 0;
  }
}

void FillDistances() {
  for (int x = 0; x <= Right; ++x)
    for (int k = 0; k < NodeCount; ++k) ColumnDistance[x * Slots + k] = (x - Nodes[k].x) * (x - Nodes[k].x);
  for (int y = 0; y <= Bottom; ++y)
    for (int k = 0; k < NodeCount; ++k) RowDistance[y * Slots + k] = (y - Nodes[k].y) * (y - Nodes[k].y);
}

void NewStain(ModuleRecord* self) {
  RandomizeControls(self);
  UpdateLinkedControls(self);
  // The node table has four entries, and a random count needs at least two.
  NodeCount = std::clamp(self->value[0], 2, MaxNodes);
  Rule = self->value[2];
  HoldMilliseconds = static_cast<DWORD>(self->value[3]) * 1000;
  if (Rule > 9) {
    NodeCount = crt::rand() % (NodeCount - 1) + 2;
    Rule = crt::rand() % 10;
  }
  SetStretchBltMode(self->dc, COLORONCOLOR);
  StripeX = static_cast<float>(Random01() * (4 * NodeCount * 0.02));
  StripeY = static_cast<float>(Random01() * (4 * NodeCount * 0.02));
  Diagonal = static_cast<int>(std::sqrt(static_cast<double>(Right) * Right + static_cast<double>(Bottom) * Bottom));
  if (Diagonal == 0) Diagonal = 1;  // a one-pixel window: every distance is 0 anyway

  // The nodes alternate between the high and the low end of the palette.
  const int spanX = std::max(Right - 8, 1), spanY = std::max(Bottom - 8, 1);
  for (int k = 0; k < NodeCount; ++k) {
    Nodes[k].x = crt::rand() % spanX + 4;
    Nodes[k].y = crt::rand() % spanY + 4;
    Nodes[k].colour = (k & 1) ? crt::rand() % 59 : 235 - crt::rand() % 59;
  }
  FillDistances();

  // The first ring is a line through the centre along the longer side.
  if (self->width <= self->height) {
    const int h = self->width >> 1;
    RingLeft = RingTop = RingRight = h;
    RingBottom = self->height - h;
  } else {
    const int h = self->height >> 1;
    RingLeft = RingTop = RingBottom = h;
    RingRight = self->width - h;
  }
  // A window one pixel wide or high would start the line one pixel past its edge.
  RingRight = std::min(RingRight, static_cast<int>(Right));
  RingBottom = std::min(RingBottom, static_cast<int>(Bottom));
}

// Draws `count` pixels of the line buffer as one row at (x, y), stretched over `width` pixels.
void DrawRow(HDC dc, int x, int y, int count, int width) {
  Header->header.biWidth = count;
  Header->header.biHeight = 1;
  StretchDIBits(dc, x, y, width, 1, 0, 0, count, 1, LineBuffer, reinterpret_cast<const BITMAPINFO*>(Header),
                DIB_PAL_COLORS, SRCCOPY);
}

// Draws `count` pixels of the line buffer (one 4-byte row each) as a column from (x, y) down.
void DrawColumn(HDC dc, int x, int y, int count) {
  Header->header.biWidth = 1;
  Header->header.biHeight = -count;
  StretchDIBits(dc, x, y, 1, count, 0, 0, 1, count, LineBuffer, reinterpret_cast<const BITMAPINFO*>(Header),
                DIB_PAL_COLORS, SRCCOPY);
}

// One ring of the rectangle, in the order the toggling rule relies on: top row, bottom row,
// left column, right column. Rows go on the surface only where the ring lies on it.
void PaintRing(HDC dc) {
  const int l = RingLeft, t = RingTop, r = RingRight, b = RingBottom;
  const int count = r - l + 1;
  for (int x = l; x <= r; ++x) LineBuffer[x - l] = static_cast<BYTE>(Pixel(x, t));
  DrawRow(dc, l, t, count, count + 1);
  for (int x = l; x <= r; ++x) LineBuffer[x - l] = static_cast<BYTE>(Pixel(x, b));
  DrawRow(dc, l - 1, b, count, count + 1);
  const int rows = b - t + 1;
  for (int y = t; y <= b; ++y) LineBuffer[4 * (y - t)] = static_cast<BYTE>(Pixel(l, y));
  DrawColumn(dc, l, t, rows);
  for (int y = t; y <= b; ++y) LineBuffer[4 * (y - t)] = static_cast<BYTE>(Pixel(r, y));
  DrawColumn(dc, r, t, rows);
}

}  // namespace

int StainStep(ModuleRecord* self) {
  if (!Ready()) return 0;
  if (static_cast<std::int32_t>(GetTickCount() - NextImage) < 0) return GiveUpFrame;
  for (int ring = 0; ring < RingsPerStep; ++ring) {
    PaintRing(self->dc);
    RingLeft -= 1;
    RingTop -= 1;
    RingRight = std::min(RingRight + 1, static_cast<int>(Right));
    RingBottom = std::min(RingBottom + 1, static_cast<int>(Bottom));
    if (RingLeft < 0 || RingTop < 0) {
      NextImage = GetTickCount() + HoldMilliseconds;
      NewStain(self);
      return 0;
    }
  }
  return 0;
}

int StainPrepare(ModuleRecord*) { return 0; }

int StainCreate(ModuleRecord* self) {
  Right = static_cast<std::int16_t>(self->width - 1);
  Bottom = static_cast<std::int16_t>(self->height - 1);
  const SIZE_T longer = static_cast<SIZE_T>(std::max<int>({Right, Bottom, 0}));
  ColumnDistance = Allocate<std::int32_t>(0, (static_cast<SIZE_T>(self->width) + 2) * Slots * 4);
  RowDistance = Allocate<std::int32_t>(1, (static_cast<SIZE_T>(self->height) + 2) * Slots * 4);
  LineBuffer = Allocate<BYTE>(2, longer * 4 + 16);
  Header = Allocate<LineHeader>(3, sizeof(LineHeader));
  if (!Ready()) {
    OutputDebugStringA("Could not allocate buffers");
    return 0;
  }
  InitPaletteDib(Header, Right + 1, 1, Colours);
  NextImage = GetTickCount();
  return 0;
}

int StainStart(ModuleRecord* self) {
  if (Ready()) NewStain(self);
  return 0;
}

int StainDestroy(ModuleRecord* self) {
  StainPrepare(self);
  FreeBlocks();
  return 0;
}
