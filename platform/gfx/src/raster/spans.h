#pragma once
// Spans are the rasterizer's output: runs of pixels on one row. A primitive gathers all its
// spans, merges them (so that no pixel is written twice under an inverting mix), clips them
// against the DC's region, then one writer per pixel format applies the mix.

#include <cstdint>
#include <span>
#include <vector>

#include "surface.h"

namespace layer::gfx {

struct Span {
  int y;
  int x0;
  int x1;  // excluded
};

struct Interval {
  int x0;
  int x1;  // excluded
  bool Empty() const { return x1 <= x0; }
  bool operator==(const Interval&) const = default;
};

// Every binary raster operation is D' = (D & andMask) ^ xorMask for a fixed source value.
struct Mix {
  std::uint32_t andMask = 0;
  std::uint32_t xorMask = 0;
  bool IsNop() const;
};

// The mix for ROP2 code `rop2` (R2_BLACK .. R2_WHITE) with pen or brush value `pen`, restricted
// to the value bits `valueMask` of the destination format.
Mix MakeMix(int rop2, std::uint32_t pen, std::uint32_t valueMask);

// Sorts spans by row and start and merges overlapping or touching ones; drops empty ones.
void NormaliseSpans(std::vector<Span>& spans);

// Removes from `spans` every pixel of `taken`; both are normalised first.
void SubtractSpans(std::vector<Span>& spans, std::vector<Span>& taken);

// Merges `spans` in place once it holds `limit` or more, and raises `limit` to twice what is
// left, so that a primitive made of many parts holds about as many spans as its visible pixels
// need rather than one per part and pixel.
inline constexpr std::size_t kCompactSpans = std::size_t{1} << 16;
void CompactSpans(std::vector<Span>& spans, std::size_t& limit);

// Writes spans that already lie inside the surface; widens the surface's dirty box.
void FillSpans(Surface& surface, std::span<const Span> spans, Mix mix);

}  // namespace layer::gfx
