// Cosmetic and wide lines, and Bézier curves flattened into lines.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "raster/raster.h"

namespace layer::gfx {

int ClampCoord(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -kMaxCoord, kMaxCoord)); }

void CosmeticPolylineSpans(std::span<const Pt> points, bool closed, const Box& clip, std::vector<Span>& out) {
  const std::size_t n = points.size();
  const std::size_t segments = closed ? n : (n == 0 ? 0 : n - 1);
  std::size_t limit = std::max(kCompactSpans, 2 * out.size());
  for (std::size_t i = 0; i < segments; ++i) {
    const Pt a = points[i], b = points[(i + 1) % n];
    WalkLine(a.x, a.y, b.x, b.y, clip, [&](int x, int y) {
      // Neighbours on one row (a flat line's run) extend the last span.
      if (!out.empty() && out.back().y == y && (out.back().x1 == x || out.back().x0 == x + 1)) {
        out.back().x0 = std::min(out.back().x0, x);
        out.back().x1 = std::max(out.back().x1, x + 1);
      } else {
        out.push_back({y, x, x + 1});
      }
    });
    CompactSpans(out, limit);
  }
}

namespace {

struct Range {
  double lo = 1, hi = 0;  // empty when lo > hi
  bool Empty() const { return lo > hi; }
};

// The x for which c * (x - origin) lies in [lo, hi].
Range Solve(double c, double lo, double hi, double origin) {
  if (c == 0) return lo <= 0 && 0 <= hi ? Range{-1e300, 1e300} : Range{};
  double a = lo / c, b = hi / c;
  if (c < 0) std::swap(a, b);
  return {a + origin, b + origin};
}

Range Meet(Range a, Range b) { return {std::max(a.lo, b.lo), std::min(a.hi, b.hi)}; }
Range Join(Range a, Range b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.lo, b.lo), std::max(a.hi, b.hi)};
}

Range DiscRow(double cx, double cy, double r, double y) {
  const double dy = y - cy;
  if (std::abs(dy) > r) return {};
  const double h = std::sqrt(r * r - dy * dy);
  return {cx - h, cx + h};
}

// The x for which (x - origin) * c lies in [lo, hi], with `inverse` = 1 / c (c != 0).
Range SolveBy(double inverse, double lo, double hi, double origin) {
  double a = lo * inverse, b = hi * inverse;
  if (inverse < 0) std::swap(a, b);
  return {a + origin, b + origin};
}

// The pen's disc on the pixel rows around a whole-pixel centre: row y meets the disc of centre
// (cx, cy) where DiscRow(cx, cy, r, y + o) says. The half-widths depend on y - cy alone, so
// they are worked out once per polyline (the same arithmetic, so the same values).
class DiscRows {
 public:
  DiscRows(double r, double o) : r_(r), o_(o) {
    constexpr double kMaxTabled = 4096;
    if (r > kMaxTabled) return;
    reach_ = static_cast<int>(std::ceil(r)) + 1;
    half_.resize(static_cast<std::size_t>(2 * reach_ + 1));
    for (int k = -reach_; k <= reach_; ++k) {
      const double dy = k + o;
      half_[static_cast<std::size_t>(k + reach_)] = std::abs(dy) > r ? -1 : std::sqrt(r * r - dy * dy);
    }
  }

  Range Row(int cx, int cy, int y) const {
    if (half_.empty()) return DiscRow(cx, cy, r_, y + o_);
    const int k = y - cy;
    if (k < -reach_ || k > reach_) return {};
    const double h = half_[static_cast<std::size_t>(k + reach_)];
    if (h < 0) return {};
    return {cx - h, cx + h};
  }

 private:
  double r_, o_;
  int reach_ = 0;
  std::vector<double> half_;  // -1 where the row misses the disc
};

// The points within distance r of the segment a-b (a capsule, so one interval a row), with
// what every row needs worked out once. The row's ends are rounded with a margin (kEps in
// WidePolylineSpans) far wider than the last-bit error of multiplying by a reciprocal.
// Without `withEnd` the disc at b is left out: the next segment's disc at its start is the
// same disc, and what is left of the capsule is still one interval a row inside it.
class Capsule {
 public:
  Capsule(Pt a, Pt b, double r, double o, const DiscRows& discs, bool withEnd)
      : a_(a),
        b_(b),
        o_(o),
        discs_(discs),
        withEnd_(withEnd),
        dx_(double(b.x) - a.x),
        dy_(double(b.y) - a.y),
        len2_(dx_ * dx_ + dy_ * dy_),
        rLen_(r * std::sqrt(len2_)),
        inverseDx_(dx_ != 0 ? 1 / dx_ : 0),
        inverseDy_(dy_ != 0 ? -1 / dy_ : 0) {}

  // Row y, sampled at y + o.
  Range Row(int y) const {
    Range out = discs_.Row(a_.x, a_.y, y);
    if (withEnd_) out = Join(out, discs_.Row(b_.x, b_.y, y));
    if (len2_ == 0) return out;
    const double v = (y + o_) - a_.y;
    // Along the segment: 0 <= (x - ax) dx + v dy <= len^2; across: |-(x - ax) dy + v dx| <= r len.
    const Range along =
        dx_ != 0 ? SolveBy(inverseDx_, -v * dy_, len2_ - v * dy_, a_.x) : Solve(0, -v * dy_, len2_ - v * dy_, a_.x);
    const Range across = dy_ != 0 ? SolveBy(inverseDy_, -rLen_ - v * dx_, rLen_ - v * dx_, a_.x)
                                  : Solve(0, -rLen_ - v * dx_, rLen_ - v * dx_, a_.x);
    return Join(out, Meet(along, across));
  }

 private:
  Pt a_, b_;
  double o_;
  const DiscRows& discs_;
  bool withEnd_;
  double dx_, dy_, len2_, rLen_, inverseDx_, inverseDy_;
};

}  // namespace

void WidePolylineSpans(std::span<const Pt> points, int width, bool closed, const Box& clip, std::vector<Span>& out) {
  const std::size_t n = points.size();
  if (n == 0 || clip.Empty()) return;
  const double r = width / 2.0;
  const double o = width % 2 == 0 ? 0.5 : 0.0;
  constexpr double kEps = 1e-9;
  const std::size_t segments = n == 1 ? 1 : (closed ? n : n - 1);
  std::size_t limit = std::max(kCompactSpans, 2 * out.size());

  // Neighbouring segments cover mostly the same pixels of a row, so a row's new part usually
  // meets the last span made on that row and joins it: the list stays near the size of the
  // outline instead of one span per segment and row. `lastOnRow` holds that span's index for
  // each row the polyline can reach; an index made stale by compaction is caught by its row.
  int lowest = points[0].y, highest = points[0].y;
  for (const Pt& p : points) {
    lowest = std::min(lowest, p.y);
    highest = std::max(highest, p.y);
  }
  const int rowsTop = std::max<int>(clip.top, static_cast<int>(std::floor(lowest - r - o)));
  const int rowsBottom = std::min<int>(clip.bottom, static_cast<int>(std::ceil(highest + r - o)) + 1);
  if (rowsTop >= rowsBottom) return;
  std::vector<std::size_t> lastOnRow(static_cast<std::size_t>(rowsBottom - rowsTop), SIZE_MAX);
  const DiscRows discs(r, o);

  for (std::size_t i = 0; i < segments; ++i) {
    CompactSpans(out, limit);
    const Pt a = points[i], b = points[n == 1 ? 0 : (i + 1) % n];
    const int top = std::max<int>(clip.top, static_cast<int>(std::floor(std::min(a.y, b.y) - r - o)));
    const int bottom = std::min<int>(clip.bottom, static_cast<int>(std::ceil(std::max(a.y, b.y) + r - o)) + 1);
    // An open polyline's last segment is the only one whose end disc no segment starts with.
    const Capsule capsule(a, b, r, o, discs, !closed && i + 1 == segments);
    for (int y = top; y < bottom; ++y) {
      const Range row = capsule.Row(y);
      if (row.Empty()) continue;
      const double left = std::max(std::ceil(row.lo - o - kEps), double(clip.left));
      const double right = std::min(std::floor(row.hi - o + kEps) + 1, double(clip.right));
      if (!(left < right)) continue;
      const Span span{y, static_cast<int>(left), static_cast<int>(right)};
      std::size_t& last = lastOnRow[static_cast<std::size_t>(y - rowsTop)];
      if (last < out.size() && out[last].y == y && span.x0 <= out[last].x1 && out[last].x0 <= span.x1) {
        out[last].x0 = std::min(out[last].x0, span.x0);
        out[last].x1 = std::max(out[last].x1, span.x1);
      } else {
        last = out.size();
        out.push_back(span);
      }
    }
  }
}

void FlattenBeziers(std::span<const Pt> points, std::vector<Pt>& out) {
  if (points.empty()) return;
  out.push_back(points[0]);
  for (std::size_t i = 0; i + 3 < points.size(); i += 3) {
    const Pt p[4] = {points[i], points[i + 1], points[i + 2], points[i + 3]};
    double length = 0;
    for (int k = 0; k < 3; ++k) length += std::hypot(double(p[k + 1].x) - p[k].x, double(p[k + 1].y) - p[k].y);
    const int steps = static_cast<int>(std::clamp(length / 4.0, 1.0, 512.0));
    for (int s = 1; s <= steps; ++s) {
      const double t = double(s) / steps, u = 1 - t;
      const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
      const double x = b0 * p[0].x + b1 * p[1].x + b2 * p[2].x + b3 * p[3].x;
      const double y = b0 * p[0].y + b1 * p[1].y + b2 * p[2].y + b3 * p[3].y;
      const Pt q{ClampCoord(std::llround(x)), ClampCoord(std::llround(y))};
      if (!(q == out.back())) out.push_back(q);
    }
    if (!(p[3] == out.back())) out.push_back(p[3]);
  }
}

}  // namespace layer::gfx
