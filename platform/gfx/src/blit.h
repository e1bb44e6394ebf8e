#pragma once
// The block-transfer engine shared by BitBlt, StretchBlt and the DIB calls: every destination
// pixel inside the rectangle and the clip region takes its source pixel through a column and a
// row map (nearest pixel, mirrored where the extents' signs differ), and combines source,
// destination and the DC's brush with a ternary raster operation.

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "dc.h"

namespace layer::gfx {

inline constexpr int kNoSource = INT_MIN;

// Source coordinate for destination pixels first .. first + count - 1 of `destCount` when
// `sourceCount` source pixels from `sourceStart` are spread over them. Shrinking, a
// destination pixel covers the source pixels whose centres fall inside it and shows the last
// of them: j = floor((2 (i + 1) sw - dw) / (2 dw)). Enlarging, it shows the source pixel
// nearest its centre, exact halves going to the lower one: j = ceil(((2i + 1) sw - 2 dw) / (2 dw)).
// With `firstOfRun`, a shrinking destination pixel shows the first of its source pixels instead
// (rows in the modes that drop pixels: whole source rows are left out after the one kept).
// Mirrored, j becomes sw - 1 - j.
std::vector<int> StretchMap(int destCount, int sourceStart, int sourceCount, bool mirrored, int first, int count,
                            bool firstOfRun = false);

// The source pixels a shown source pixel stands for along one axis: the run of pixels its
// destination pixel covers when shrinking, the pixel alone otherwise. Only the source's own
// pixels, 0 .. limit - 1, take part; Map() gives the pixel each destination pixel shows, one of
// its run's, to be used instead of StretchMap's when runs are combined.
class SourceRuns {
 public:
  SourceRuns() = default;  // every pixel alone
  SourceRuns(int destCount, int sourceStart, int sourceCount, bool mirrored, int first, int count, int limit);
  struct Run {
    int lo, hi;  // included
  };
  Run Of(int s) const {
    const std::int64_t k = std::int64_t{s} - base_;
    return k >= 0 && k < static_cast<std::int64_t>(runs_.size()) ? runs_[static_cast<std::size_t>(k)] : Run{s, s};
  }
  bool Single() const { return runs_.empty(); }
  const std::vector<int>& Map() const { return map_; }

 private:
  int base_ = 0;
  std::vector<Run> runs_;
  std::vector<int> map_;
};

// The value shown for source pixel (sx, sy) in stretch mode `mode`: BLACKONWHITE combines the
// pixels it stands for with AND, WHITEONBLACK with OR, so that thin lines survive shrinking;
// the other modes take the pixel alone. `read(x, y, value)` is false where the source has no
// pixel.
template <typename Read>
bool StretchRead(int mode, const SourceRuns& rx, const SourceRuns& ry, int sx, int sy, Read&& read,
                 std::uint32_t& value) {
  if ((mode != BLACKONWHITE && mode != WHITEONBLACK) || (rx.Single() && ry.Single())) return read(sx, sy, value);
  const SourceRuns::Run cx = rx.Of(sx), cy = ry.Of(sy);
  bool any = false;
  for (int y = cy.lo; y <= cy.hi; ++y) {
    for (int x = cx.lo; x <= cx.hi; ++x) {
      std::uint32_t v;
      if (!read(x, y, v)) continue;
      value = !any ? v : mode == BLACKONWHITE ? (value & v) : (value | v);
      any = true;
    }
  }
  return any;
}

// The visible part of the destination rectangle [x, x + w) x [y, y + h) (device coordinates).
Box VisiblePart(DcObject& dc, int x, int y, int w, int h);

// The pixels a signed extent covers, counted from the origin pixel in the extent's direction:
// [x, x + w) for w > 0, and (x + w, x] for w < 0 (the origin pixel included, as Windows does,
// so a mirror of a w-pixel block onto pixels 0 .. w-1 starts at x = w - 1).
struct Extent {
  int start;
  int count;
};
inline Extent Normalise(int x, int w) {
  const std::int64_t count = std::min<std::int64_t>(w < 0 ? -std::int64_t{w} : w, 2 * kMaxCoord);
  return {w >= 0 ? x : ClampCoord(std::int64_t{x} - count + 1), static_cast<int>(count)};
}

// What a stretch shows: for the visible part of the destination, the source column and row of
// each pixel, and in the modes that combine pixels (BLACKONWHITE, WHITEONBLACK) the runs each
// shown pixel stands for. `sourceStart` is the source's first column and row (top-down), `limit`
// the source's width and height.
struct StretchPlan {
  StretchPlan(int mode, Extent dx, Extent dy, Pt sourceStart, Pt sourceCount, bool mirrorX, bool mirrorY,
              const Box& visible, Pt limit);
  bool Combines() const { return mode == BLACKONWHITE || mode == WHITEONBLACK; }
  int mode;
  std::vector<int> mapX, mapY;
  SourceRuns runsX, runsY;
};

std::uint32_t ApplyRop3(unsigned code, std::uint32_t p, std::uint32_t s, std::uint32_t d);

// How a transfer turns source values into destination values: unchanged between equal formats;
// colour to mono gives 1 where the source equals the source DC's background colour; mono to
// colour gives the destination DC's background colour for 1 and its text colour for 0; 8-bit
// to true colour takes the colour of the index; true colour to 8-bit the nearest entry of the
// destination's table.
struct Conversion {
  enum class Kind { Same, ToMono, FromMono, IndexToColour, ColourToIndex };
  Conversion(DcObject& source, const Surface& from, DcObject& dest, const Surface& to);
  Kind kind = Kind::Same;
  std::uint32_t background = 0;     // ToMono: the source value that gives 1
  std::uint32_t zero = 0, one = 0;  // FromMono: the values of 0 and 1 (other values give 0)

  std::uint32_t ToMono(std::uint32_t v) const { return v == background ? 1u : 0u; }
  std::uint32_t FromMono(std::uint32_t v) const {
    const std::uint32_t bit = v & 0xffu;
    return bit == 0 ? zero : bit == 1 ? one : 0u;
  }
};

// Writes the destination box (device coordinates, inside the target and the clip box) from the
// source pixels at the same place moved by (dx, dy), unscaled: a row at a time, one raster
// operation and one conversion chosen per call. Pixels whose source lies outside the source
// surface stay unchanged. `from` may be `target` itself; overlapping areas copy correctly.
void TransferBlock(DcObject& dc, Surface& target, const Surface& from, const Conversion& convert, Box box,
                   std::int64_t dx, std::int64_t dy, DWORD rop);
inline bool RopUsesSource(DWORD rop) { return Rop3AsRop2(rop) == 0; }
inline bool RopUsesPattern(unsigned code) { return ((code >> 4) & 0x0f) != (code & 0x0f); }

// The rows of `box` (inside the DC's clip box) that its clip region keeps, into `spans`; `rows`
// is scratch. Both vectors are emptied first, so a caller may keep them to allocate nothing.
void ClipRows(const DcObject& dc, const Box& box, std::vector<Span>& rows, std::vector<Span>& spans);

// The rows of the destination rectangle (columns `left + i`, rows `top + k` for the maps'
// indices) inside the DC's clip region.
std::vector<Span> TransferSpans(DcObject& dc, int left, int top, const std::vector<int>& mapX,
                                const std::vector<int>& mapY);

// Transfer for SRCCOPY from a surface of the target's own format: every mapped source pixel
// is copied as it is, a row at a time.
void CopyTransfer(DcObject& dc, Surface& target, const Surface& source, int left, int top, const std::vector<int>& mapX,
                  const std::vector<int>& mapY);

// Writes the destination rectangle (device coordinates, columns `left + i` and rows `top + k`
// for the maps' indices). `source(sx, sy, value)` gives the converted source value, false when
// (sx, sy) has none (that destination pixel stays unchanged).
template <typename Source>
void Transfer(DcObject& dc, Surface& target, int left, int top, const std::vector<int>& mapX,
              const std::vector<int>& mapY, DWORD rop, Source&& source) {
  const unsigned code = (rop >> 16) & 0xff;
  const std::uint32_t mask = target.ValueMask();
  const std::uint32_t pattern =
      RopUsesPattern(code) && !dc.state.brush->null ? dc.ResolveOn(target, dc.state.brush->colour) : 0;
  const std::vector<Span> spans = TransferSpans(dc, left, top, mapX, mapY);
  Box touched;
  for (const Span& s : spans) {
    const int sy = mapY[s.y - top];
    if (sy == kNoSource) continue;
    for (int x = s.x0; x < s.x1; ++x) {
      const int sx = mapX[x - left];
      std::uint32_t value;
      if (sx == kNoSource || !source(sx, sy, value)) continue;
      target.Set(x, s.y, ApplyRop3(code, pattern, value, target.Get(x, s.y)) & mask);
    }
    touched = Union(touched, Box{s.x0, s.y, s.x1, s.y + 1});
  }
  target.MarkDirty(touched);
}

}  // namespace layer::gfx
