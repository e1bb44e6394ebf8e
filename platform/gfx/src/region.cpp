/*
 * Builds pixel regions, answers questions about them, and combines or clips with them. FromBox,
 * FromSpans and Combine all add their rows through AppendRows, from top to bottom, and its joining
 * of equal neighbours is what lets operator== compare two regions band by band. Row, Contains and
 * Clip look for the first band or interval whose excluded end lies past the wanted coordinate, so
 * they depend on the sorted order the builders keep.
 */
#include "region.h"

#include <algorithm>
#include <climits>

#include "win/gdi.h"

namespace layer::gfx {

namespace {

// Combines two sorted interval lists with a boolean rule on "in a", "in b", into `out`;
// `edges` is scratch space.
void CombineRow(std::span<const Interval> a, std::span<const Interval> b, RegionOp op, std::vector<int>& edges,
                std::vector<Interval>& out) {
  edges.clear();
  out.clear();
  for (const Interval& i : a) edges.insert(edges.end(), {i.x0, i.x1});
  for (const Interval& i : b) edges.insert(edges.end(), {i.x0, i.x1});
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::size_t ia = 0, ib = 0;
  // Between two neighbouring edges membership in a and b cannot change, so testing the left edge
  // settles the whole piece. With a = [0,10), b = [5,15) and Diff, the edges are 0, 5, 10, 15;
  // only [0,5) is in a but not b, so it alone is kept.
  for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
    const int x = edges[e];
    while (ia < a.size() && a[ia].x1 <= x) ++ia;
    while (ib < b.size() && b[ib].x1 <= x) ++ib;
    const bool inA = ia < a.size() && a[ia].x0 <= x;
    const bool inB = ib < b.size() && b[ib].x0 <= x;
    bool in = false;
    switch (op) {
      case RegionOp::And: in = inA && inB; break;
      case RegionOp::Or: in = inA || inB; break;
      case RegionOp::Xor: in = inA != inB; break;
      case RegionOp::Diff: in = inA && !inB; break;
    }
    if (!in) continue;
    // Joins pieces that meet: Or of [0,10) and [5,15) yields three pieces but must give the single
    // interval [0,15), since intervals of a band may not touch.
    if (!out.empty() && out.back().x1 == x) {
      out.back().x1 = edges[e + 1];
    } else {
      out.push_back({x, edges[e + 1]});
    }
  }
}

}  // namespace

Region Region::FromBox(const Box& box) {
  Region r;
  if (!box.Empty()) {
    const Interval row[] = {{box.left, box.right}};
    r.AppendRows(box.top, box.bottom, row);
  }
  return r;
}

// After NormaliseSpans the spans of one row are consecutive, disjoint and not touching, which is
// the form AppendRows expects of a row.
Region Region::FromSpans(std::vector<Span> spans) {
  NormaliseSpans(spans);
  Region r;
  std::vector<Interval> row;
  for (std::size_t i = 0; i < spans.size();) {
    const int y = spans[i].y;
    row.clear();
    for (; i < spans.size() && spans[i].y == y; ++i) row.push_back({spans[i].x0, spans[i].x1});
    r.AppendRows(y, y + 1, row);
  }
  return r;
}

// Rows must lie below all those already held, as only the last band is looked at. An empty row
// adds no band, leaving a gap that also stops the bands on either side from merging.
void Region::AppendRows(int y0, int y1, std::span<const Interval> row) {
  if (row.empty() || y1 <= y0) return;
  if (!bands_.empty() && bands_.back().y1 == y0) {
    const auto last = Intervals(bands_.back());
    if (std::equal(last.begin(), last.end(), row.begin(), row.end())) {
      bands_.back().y1 = y1;
      return;
    }
  }
  // The size of xs_ is the new band's first index, so it has to be read before the intervals are
  // appended.
  bands_.push_back({y0, y1, static_cast<std::uint32_t>(xs_.size()), static_cast<std::uint32_t>(row.size())});
  xs_.insert(xs_.end(), row.begin(), row.end());
}

Box Region::Bounds() const {
  if (bands_.empty()) return {};
  // Band order gives top and bottom directly, but any band may reach furthest left or right, so
  // all are visited. No stored band is without intervals, which makes front and back valid.
  Box b{INT_MAX, bands_.front().y0, INT_MIN, bands_.back().y1};
  for (const Band& band : bands_) {
    const auto xs = Intervals(band);
    b.left = std::min(b.left, xs.front().x0);
    b.right = std::max(b.right, xs.back().x1);
  }
  return b;
}

int Region::Kind() const {
  if (bands_.empty()) return NULLREGION;
  return bands_.size() == 1 && bands_.front().count == 1 ? SIMPLEREGION : COMPLEXREGION;
}

std::span<const Interval> Region::Row(int y) const {
  auto it = std::upper_bound(bands_.begin(), bands_.end(), y, [](int v, const Band& b) { return v < b.y1; });
  // The band found may start below y: with bands [0,5) and [8,10), row 5 finds the second and
  // gives an empty result.
  if (it == bands_.end() || it->y0 > y) return {};
  return Intervals(*it);
}

bool Region::Contains(int x, int y) const {
  const auto row = Row(y);
  auto it = std::upper_bound(row.begin(), row.end(), x, [](int v, const Interval& i) { return v < i.x1; });
  return it != row.end() && it->x0 <= x;
}

// Shifting everything by the same amount keeps order and gaps, so nothing needs merging again.
void Region::Offset(int dx, int dy) {
  for (Band& b : bands_) {
    b.y0 += dy;
    b.y1 += dy;
  }
  for (Interval& i : xs_) {
    i.x0 += dx;
    i.x1 += dx;
  }
}

bool Region::operator==(const Region& other) const {
  if (bands_.size() != other.bands_.size()) return false;
  for (std::size_t i = 0; i < bands_.size(); ++i) {
    const Band& a = bands_[i];
    const Band& b = other.bands_[i];
    const auto ax = Intervals(a), bx = other.Intervals(b);
    if (a.y0 != b.y0 || a.y1 != b.y1 || !std::equal(ax.begin(), ax.end(), bx.begin(), bx.end())) return false;
  }
  return true;
}

Region Region::Combine(const Region& a, const Region& b, RegionOp op) {
  // Cut both band lists at every band edge of either, combine each slab's rows.
  std::vector<int> ys;
  ys.reserve(2 * (a.bands_.size() + b.bands_.size()));
  for (const Band& band : a.bands_) ys.insert(ys.end(), {band.y0, band.y1});
  for (const Band& band : b.bands_) ys.insert(ys.end(), {band.y0, band.y1});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  Region out;
  std::vector<int> edges;
  std::vector<Interval> row;
  std::size_t ia = 0, ib = 0;
  // No band starts or ends inside a slab, so its top row stands for all its rows. Slabs cut more
  // finely than the result needs are joined again by AppendRows, and those with an empty result
  // are dropped there.
  for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
    const int y = ys[k];
    while (ia < a.bands_.size() && a.bands_[ia].y1 <= y) ++ia;
    while (ib < b.bands_.size() && b.bands_[ib].y1 <= y) ++ib;
    const auto ra =
        ia < a.bands_.size() && a.bands_[ia].y0 <= y ? a.Intervals(a.bands_[ia]) : std::span<const Interval>{};
    const auto rb =
        ib < b.bands_.size() && b.bands_[ib].y0 <= y ? b.Intervals(b.bands_[ib]) : std::span<const Interval>{};
    CombineRow(ra, rb, op, edges, row);
    out.AppendRows(y, ys[k + 1], row);
  }
  return out;
}

void Region::Clip(const std::vector<Span>& spans, std::vector<Span>& out) const {
  std::size_t bi = 0;
  for (const Span& s : spans) {
    // Spans arrive sorted by row, so the band pointer only moves forward.
    while (bi < bands_.size() && bands_[bi].y1 <= s.y) ++bi;
    if (bi == bands_.size()) break;
    const Band& band = bands_[bi];
    // The span lies in a gap above this band; the band is kept, as later spans may reach it.
    if (band.y0 > s.y) continue;
    const auto xs = Intervals(band);
    // Starts at the first interval ending right of the span's start. Intervals [0,4) and [6,9) cut
    // the span [2,8) into [2,4) and [6,8).
    auto it = std::upper_bound(xs.begin(), xs.end(), s.x0, [](int v, const Interval& i) { return v < i.x1; });
    for (; it != xs.end() && it->x0 < s.x1; ++it) {
      const int x0 = std::max(s.x0, it->x0);
      const int x1 = std::min(s.x1, it->x1);
      if (x0 < x1) out.push_back({s.y, x0, x1});
    }
  }
}

}  // namespace layer::gfx
