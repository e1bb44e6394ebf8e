// Ellipses inscribed in a box. The filled ellipse is sampled at pixel coordinates against the
// ellipse through the box's outer pixel edges: centre at the middle of the box's pixels and
// radii of half the box size, so a w x h box yields a shape exactly w pixels wide and h high,
// symmetric in both directions.

#include <algorithm>
#include <cmath>

#include "raster/raster.h"

namespace layer::gfx {

EllipseShape MakeEllipse(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  EllipseShape e;
  e.empty = right - left < 1 || bottom - top < 1;
  e.cx = (double(left) + right - 1) / 2;
  e.cy = (double(top) + bottom - 1) / 2;
  e.ra = (double(right) - left) / 2;
  e.rb = (double(bottom) - top) / 2;
  return e;
}

Interval EllipseShape::RowAt(int y, double grow) const {
  const double a = ra + grow, b = rb + grow;
  if (empty || a <= 0 || b <= 0) return {0, 0};
  const double dy = (y - cy) / b;
  if (dy * dy >= 1) return {0, 0};
  const double hw = a * std::sqrt(1 - dy * dy);
  const double x0 = std::ceil(cx - hw), x1 = std::floor(cx + hw) + 1;
  if (x1 <= x0) return {0, 0};
  return {static_cast<int>(std::max(x0, -double(kMaxCoord))), static_cast<int>(std::min(x1, double(kMaxCoord)))};
}

namespace {

Interval ClipX(Interval i, const Box& clip) { return {std::max(i.x0, clip.left), std::min(i.x1, clip.right)}; }

int FirstRow(const EllipseShape& e, double grow, const Box& clip) {
  return std::max<int>(clip.top, static_cast<int>(std::floor(e.cy - e.rb - grow)) - 1);
}
int EndRow(const EllipseShape& e, double grow, const Box& clip) {
  return std::min<int>(clip.bottom, static_cast<int>(std::ceil(e.cy + e.rb + grow)) + 2);
}

// Part of row y's interval whose pixels also lie in the rows above and below: the interior.
Interval InnerPart(const EllipseShape& e, int y) {
  const Interval cur = e.RowAt(y, 0), up = e.RowAt(y - 1, 0), down = e.RowAt(y + 1, 0);
  if (up.Empty() || down.Empty()) return {0, 0};
  return {std::max({cur.x0 + 1, up.x0, down.x0}), std::min({cur.x1 - 1, up.x1, down.x1})};
}

}  // namespace

void EllipseFillSpans(const EllipseShape& e, const Box& clip, bool interiorOnly, std::vector<Span>& out) {
  if (e.empty) return;
  for (int y = FirstRow(e, 0, clip), end = EndRow(e, 0, clip); y < end; ++y) {
    const Interval row = ClipX(interiorOnly ? InnerPart(e, y) : e.RowAt(y, 0), clip);
    if (!row.Empty()) out.push_back({y, row.x0, row.x1});
  }
}

void EllipseOutlineSpans(const EllipseShape& e, const Box& clip, std::vector<Span>& out) {
  if (e.empty) return;
  for (int y = FirstRow(e, 0, clip), end = EndRow(e, 0, clip); y < end; ++y) {
    const Interval row = e.RowAt(y, 0);
    if (row.Empty()) continue;
    const Interval inner = InnerPart(e, y);
    if (inner.Empty()) {
      const Interval c = ClipX(row, clip);
      if (!c.Empty()) out.push_back({y, c.x0, c.x1});
      continue;
    }
    const Interval left = ClipX({row.x0, inner.x0}, clip), right = ClipX({inner.x1, row.x1}, clip);
    if (!left.Empty()) out.push_back({y, left.x0, left.x1});
    if (!right.Empty()) out.push_back({y, right.x0, right.x1});
  }
}

void WideEllipseOutlineSpans(const EllipseShape& e, int width, const Box& clip, std::vector<Span>& out) {
  if (e.empty) return;
  // The pen is centred on the ellipse through the pixel centres (radii shrunk by 1/2).
  const double outer = width / 2.0 - 0.5, inner = -width / 2.0 - 0.5;
  for (int y = FirstRow(e, outer, clip), end = EndRow(e, outer, clip); y < end; ++y) {
    const Interval o = e.RowAt(y, outer);
    if (o.Empty()) continue;
    const Interval i = e.RowAt(y, inner);
    if (i.Empty()) {
      const Interval c = ClipX(o, clip);
      if (!c.Empty()) out.push_back({y, c.x0, c.x1});
      continue;
    }
    const Interval left = ClipX({o.x0, i.x0}, clip), right = ClipX({i.x1, o.x1}, clip);
    if (!left.Empty()) out.push_back({y, left.x0, left.x1});
    if (!right.Empty()) out.push_back({y, right.x0, right.x1});
  }
}

}  // namespace layer::gfx
