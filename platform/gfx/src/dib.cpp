// Drawing device-independent bitmaps: StretchDIBits and SetDIBitsToDevice. 8-bit DIBs have
// colour tables of palette indices (DIB_PAL_COLORS) or RGB quads (DIB_RGB_COLORS); 32-bit DIBs
// (BI_RGB) hold one blue, green, red, unused byte quad a pixel and no table. Rows are stored
// bottom-up (positive height) or top-down (negative height), each padded to 4 bytes.

#include <cstring>
#include <memory>

#include "blit.h"

using namespace layer::gfx;

namespace {

// The value a true-colour pixel takes on a surface. An 8-bit surface takes the nearest entry
// of its table, as for an 8-bit DIB's RGB colours; the answers are kept in a small cache,
// since a picture repeats its colours.
class TrueColourMap {
 public:
  explicit TrueColourMap(const Surface& target) : target_(target) {}

  std::uint32_t operator()(std::uint32_t rgb) {
    switch (target_.format) {
      case PixelFormat::Rgb32: return rgb;
      case PixelFormat::Mono1: return ((rgb >> 16) & 0xff) + ((rgb >> 8) & 0xff) + (rgb & 0xff) > 382 ? 1u : 0u;
      case PixelFormat::Index8: break;
    }
    return nearest_(target_.colours, rgb);
  }

 private:
  const Surface& target_;
  NearestColours nearest_;
};

struct DibView {
  int width = 0;
  int height = 0;
  bool topDown = false;
  int bitCount = 8;
  std::size_t stride = 0;       // bytes a row
  std::uint32_t lut[256] = {};  // 8-bit: pixel byte -> destination value
};

// The destination value of pixel (px, row) of the DIB, row counted as stored.
inline std::uint32_t DibPixel(const DibView& dib, const BYTE* pixels, std::size_t row, int px, TrueColourMap& map) {
  if (dib.bitCount == 8) return dib.lut[pixels[row * dib.stride + static_cast<std::size_t>(px)]];
  std::uint32_t quad;
  std::memcpy(&quad, pixels + row * dib.stride + 4 * static_cast<std::size_t>(px), sizeof quad);
  return map(quad & 0xffffffu);
}

// Checks the header and builds the lookup from pixel values to destination values.
bool OpenDib(DcObject& dc, const Surface& target, const BITMAPINFO* info, UINT usage, DibView& view) {
  if (!info) return false;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 4096 || h.biPlanes != 1 ||
      (h.biBitCount != 8 && h.biBitCount != 32) || h.biCompression != BI_RGB || h.biWidth <= 0 ||
      h.biWidth > kMaxSurfaceSide || h.biHeight == 0 || h.biHeight < -kMaxSurfaceSide || h.biHeight > kMaxSurfaceSide ||
      (usage != DIB_PAL_COLORS && usage != DIB_RGB_COLORS)) {
    return false;
  }
  view.width = h.biWidth;
  view.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  view.topDown = h.biHeight < 0;
  view.bitCount = h.biBitCount;
  if (view.bitCount == 32) {
    // No colour table: the pixels are colours, whatever the usage says.
    view.stride = 4 * static_cast<std::size_t>(view.width);
    return true;
  }
  view.stride = (static_cast<std::size_t>(view.width) + 3) & ~std::size_t{3};
  // An 8-bit table never holds more than 256 entries, whatever biClrUsed claims.
  const unsigned colours = h.biClrUsed == 0 || h.biClrUsed > 256 ? 256 : h.biClrUsed;
  const auto* table = reinterpret_cast<const BYTE*>(info) + h.biSize;
  for (unsigned i = 0; i < colours; ++i) {
    std::uint32_t value;
    if (usage == DIB_PAL_COLORS) {
      WORD index;
      std::memcpy(&index, table + 2 * i, sizeof index);
      value = dc.ResolveOn(target, PALETTEINDEX(index));
    } else {
      RGBQUAD q;
      std::memcpy(&q, table + 4 * i, sizeof q);
      const std::uint32_t rgb = (std::uint32_t(q.rgbRed) << 16) | (std::uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
      value = target.format == PixelFormat::Index8 ? static_cast<std::uint32_t>(NearestInTable(target.colours, rgb))
                                                   : dc.ResolveOn(target, ColorRefOf(rgb));
    }
    view.lut[i] = value;
  }
  // Pixel values past the colour table show black.
  const std::uint32_t black = dc.ResolveOn(target, RGB(0, 0, 0));
  for (unsigned i = colours; i < 256; ++i) view.lut[i] = black;
  return true;
}

}  // namespace

int StretchDIBits(HDC dc, int x, int y, int width, int height, int sx, int sy, int sourceWidth, int sourceHeight,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  auto d = FindDc(dc);
  if (!d || !bits) return 0;
  DcLock lock({d.get()});
  Surface* target = d->Target();
  if (!target) return 0;
  DibView dib;
  if (!OpenDib(*d, *target, info, usage, dib)) return 0;
  const Pt origin = d->Device(x, y);
  const Extent dx = Normalise(origin.x, width), dy = Normalise(origin.y, height);
  const Extent ex = Normalise(sx, sourceWidth), ey = Normalise(sy, sourceHeight);
  if (dx.count == 0 || dy.count == 0 || ex.count == 0 || ey.count == 0) return 0;
  // Source rows in top-down order: a bottom-up bitmap's source origin is its bottom-left
  // corner, so its rows [sy, sy + h) counted from the bottom are rows [H - sy - h, H - sy).
  const int firstRow = dib.topDown ? ey.start : ClampCoord(std::int64_t{dib.height} - ey.start - ey.count);
  const Box visible = VisiblePart(*d, dx.start, dy.start, dx.count, dy.count);
  if (!visible.Empty()) {
    const StretchPlan plan(d->state.stretchMode, dx, dy, {ex.start, firstRow}, {ex.count, ey.count},
                           (width < 0) != (sourceWidth < 0), (height < 0) != (sourceHeight < 0), visible,
                           {dib.width, dib.height});
    const auto* pixels = static_cast<const BYTE*>(bits);
    TrueColourMap map(*target);
    const auto readPixel = [&](int px, int py, std::uint32_t& v) {
      if (px < 0 || px >= dib.width || py < 0 || py >= dib.height) return false;
      const std::size_t row = dib.topDown ? py : dib.height - 1 - py;
      v = DibPixel(dib, pixels, row, px, map);
      return true;
    };
    Transfer(*d, *target, visible.left, visible.top, plan.mapX, plan.mapY, rop, [&](int px, int py, std::uint32_t& v) {
      return StretchRead(plan.mode, plan.runsX, plan.runsY, px, py, readPixel, v);
    });
  }
  return ey.count;
}

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sx, int sy, UINT startScan, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage) {
  auto d = FindDc(dc);
  if (!d || !bits) return 0;
  DcLock lock({d.get()});
  Surface* target = d->Target();
  if (!target) return 0;
  DibView dib;
  if (!OpenDib(*d, *target, info, usage, dib)) return 0;
  if (width == 0 || height == 0 || lines == 0 || width > DWORD(kMaxSurfaceSide) || height > DWORD(kMaxSurfaceSide) ||
      startScan >= UINT(dib.height)) {
    return 0;
  }
  lines = std::min<UINT>(lines, UINT(dib.height) - startScan);
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  const Pt origin = d->Device(x, y);
  const Box visible = VisiblePart(*d, origin.x, origin.y, w, h);
  if (!visible.Empty()) {
    // Destination row k shows DIB row sy + h - 1 - k counted from the bottom (bottom-up) or
    // sy + k counted from the top (top-down); only rows startScan .. startScan + lines - 1 are
    // present in `bits`.
    std::vector<int> mapX, mapY;
    for (int c = visible.left; c < visible.right; ++c) mapX.push_back(ClampCoord(std::int64_t{sx} + c - origin.x));
    for (int r = visible.top; r < visible.bottom; ++r) {
      const std::int64_t k = r - origin.y;
      const std::int64_t row = dib.topDown ? std::int64_t{sy} + k : std::int64_t{sy} + h - 1 - k;
      const std::int64_t line = row - startScan;
      mapY.push_back(line >= 0 && line < std::int64_t{lines} ? static_cast<int>(line) : kNoSource);
    }
    const auto* pixels = static_cast<const BYTE*>(bits);
    TrueColourMap map(*target);
    Transfer(*d, *target, visible.left, visible.top, mapX, mapY, SRCCOPY, [&](int px, int line, std::uint32_t& v) {
      if (px < 0 || px >= dib.width) return false;
      v = DibPixel(dib, pixels, static_cast<std::size_t>(line), px, map);
      return true;
    });
  }
  return static_cast<int>(lines);
}
