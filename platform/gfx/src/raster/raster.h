#pragma once
// The rasterizer: turns lines, polygons, ellipses and curves into spans in device pixels.
// Every function takes the clip box and produces only rows inside it (so shapes with
// coordinates far outside the surface cost only the visible rows), and never allocates more
// than the visible area needs.

#include <cstdint>
#include <span>
#include <vector>

#include "raster/spans.h"
#include "surface.h"

namespace layer::gfx {

struct Pt {
  int x;
  int y;
  bool operator==(const Pt&) const = default;
};

// Coordinates are limited to this range (as the 32-bit system limits them to 27 bits), which
// keeps every product in the line and polygon arithmetic inside 64 bits.
inline constexpr int kMaxCoord = 1 << 27;
int ClampCoord(std::int64_t v);

inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
inline std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

// The line walker (the line-DDA rule). Along the major axis (the longer of |dx|, |dy|; x when
// equal) step i = 0 .. major-1 visits major coordinate start + i and minor offset
//   m(i) = floor((2 i minor + major - 1 + t) / (2 major)),
// that is i*minor/major rounded to the nearest integer, with exact halves going to the smaller
// minor coordinate (t = 0 when the minor coordinate grows, 1 when it shrinks), so ties do not
// depend on the direction a line is drawn in. The end point is never visited. Because m(i) has
// this closed form, a clip box is applied by solving for the first and last visible i; the
// error term is then carried from there, so a clipped line lights exactly the pixels of the
// unclipped one.
template <typename F>
void WalkLine(int x0, int y0, int x1, int y1, const Box& clip, F&& visit) {
  const std::int64_t dx = std::int64_t{x1} - x0, dy = std::int64_t{y1} - y0;
  const std::int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const bool xMajor = adx >= ady;
  const std::int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
  if (major == 0 || clip.Empty()) return;
  const int sMaj = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int sMin = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const std::int64_t t = sMin < 0 ? 1 : 0;
  const std::int64_t startMaj = xMajor ? x0 : y0, startMin = xMajor ? y0 : x0;
  const std::int64_t majLo = xMajor ? clip.left : clip.top, majHi = (xMajor ? clip.right : clip.bottom) - 1;
  const std::int64_t minLo = xMajor ? clip.top : clip.left, minHi = (xMajor ? clip.bottom : clip.right) - 1;

  std::int64_t lo = 0, hi = major - 1;
  if (sMaj > 0) {
    lo = std::max(lo, majLo - startMaj);
    hi = std::min(hi, majHi - startMaj);
  } else {
    lo = std::max(lo, startMaj - majHi);
    hi = std::min(hi, startMaj - majLo);
  }
  const std::int64_t mLo = sMin > 0 ? minLo - startMin : startMin - minHi;
  const std::int64_t mHi = sMin > 0 ? minHi - startMin : startMin - minLo;
  if (minor == 0) {
    if (mLo > 0 || mHi < 0) return;
  } else {
    lo = std::max(lo, CeilDiv(2 * major * mLo - major + 1 - t, 2 * minor));
    hi = std::min(hi, CeilDiv(2 * major * (mHi + 1) - major + 1 - t, 2 * minor) - 1);
  }
  if (lo > hi) return;
  const std::int64_t n0 = 2 * lo * minor + major - 1 + t;
  std::int64_t m = FloorDiv(n0, 2 * major);
  std::int64_t r = n0 - 2 * major * m;
  for (std::int64_t i = lo; i <= hi; ++i) {
    const std::int64_t a = startMaj + sMaj * i, b = startMin + sMin * m;
    if (xMajor) {
      visit(static_cast<int>(a), static_cast<int>(b));
    } else {
      visit(static_cast<int>(b), static_cast<int>(a));
    }
    r += 2 * minor;
    if (r >= 2 * major) {
      r -= 2 * major;
      ++m;
    }
  }
}

// One-pixel lines through the points (each segment leaves out its end point); `closed` adds the
// segment back to the first point.
void CosmeticPolylineSpans(std::span<const Pt> points, bool closed, const Box& clip, std::vector<Span>& out);

// Lines of a pen `width` (> 1) pixels wide, with round ends and joins: every pixel whose sample
// point lies within width/2 of one of the segments. The sample point is the pixel's integer
// coordinate for odd widths and coordinate + 1/2 for even widths, so that an even pen covers
// exactly `width` rows of a horizontal line. A single point gives a round dot.
void WidePolylineSpans(std::span<const Pt> points, int width, bool closed, const Box& clip, std::vector<Span>& out);

// Polygon interior, sampled at integer pixel coordinates: an edge from row y0 to y1 crosses rows
// y0 <= y < y1 (top included, bottom left out); pixel x of row y is inside when the crossings
// at or left of x (x_c <= x) are odd in number (alternate rule) or, with `winding`, have a
// non-zero signed sum. So the right and bottom edges of a rectangle are left out.
void PolygonSpans(std::span<const Pt> points, bool winding, const Box& clip, std::vector<Span>& out);

// The ellipse inscribed in the box [left, right) x [top, bottom).
struct EllipseShape {
  double cx, cy, ra, rb;
  bool empty;
  // Row y's pixels of the ellipse grown by `grow` pixels all round, as [x0, x1).
  Interval RowAt(int y, double grow) const;
};
EllipseShape MakeEllipse(int left, int top, int right, int bottom);
// Filled ellipse, and its one-pixel outline (pixels of the fill with a 4-neighbour outside).
void EllipseFillSpans(const EllipseShape& e, const Box& clip, bool interiorOnly, std::vector<Span>& out);
void EllipseOutlineSpans(const EllipseShape& e, const Box& clip, std::vector<Span>& out);
// Outline of a pen `width` (> 1) wide, centred on the ellipse through the box's pixel centres.
void WideEllipseOutlineSpans(const EllipseShape& e, int width, const Box& clip, std::vector<Span>& out);

// The points of the cubic Bézier curves through points 0..3, 3..6, ... as a polyline.
void FlattenBeziers(std::span<const Pt> points, std::vector<Pt>& out);

}  // namespace layer::gfx
