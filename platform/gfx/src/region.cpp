/*
 * Builds regions from boxes or loose spans, combines them, answers queries about them and clips
 * drawing spans against them. The operations share one representation, the band list, and depend
 * on it being sorted, free of empty bands and merged where neighbours match. FromSpans and Combine
 * may first append bands that break the last two rules, and finish with Coalesce to restore them.
 * Combine cuts the plane into slabs and leaves the horizontal work to CombineRow. Row, Contains
 * and Clip then find their place by binary search or by a forward walk, without checking the order
 * again.
 */
#include "region.h"

#include <algorithm>
#include <climits>

#include "win/gdi.h"

namespace layer::gfx {

namespace {

// Combines two sorted interval lists with a boolean rule on "in a", "in b".
std::vector<Interval> CombineRow(const std::vector<Interval>& a, const std::vector<Interval>& b, RegionOp op) {
  // Membership in a or b can change only at an interval end, so testing the left end of each gap
  // between neighbouring edges settles the whole gap. For Xor of [0,10) and [5,15) the edges are
  // 0, 5, 10, 15; [5,10) lies in both and drops out, leaving [0,5) and [10,15).
  std::vector<int> edges;
  edges.reserve(2 * (a.size() + b.size()));
  for (const Interval& i : a) edges.insert(edges.end(), {i.x0, i.x1});
  for (const Interval& i : b) edges.insert(edges.end(), {i.x0, i.x1});
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<Interval> out;
  std::size_t ia = 0, ib = 0;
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
    // Extending the previous interval keeps the result non-touching: Or of the same two lists
    // accepts three gaps but yields the single interval [0,15).
    if (!out.empty() && out.back().x1 == x) {
      out.back().x1 = edges[e + 1];
    } else {
      out.push_back({x, edges[e + 1]});
    }
  }
  return out;
}

}  // namespace

Region Region::FromBox(const Box& box) {
  Region r;
  if (!box.Empty()) r.bands_.push_back({box.top, box.bottom, {{box.left, box.right}}});
  return r;
}

Region Region::FromSpans(std::vector<Span> spans) {
  NormaliseSpans(spans);
  Region r;
  // Normalised spans come row by row, so each pass of the outer loop consumes one row and makes a
  // band one row high. Coalesce then joins equal neighbours into taller bands.
  for (std::size_t i = 0; i < spans.size();) {
    Band band{spans[i].y, spans[i].y + 1, {}};
    for (; i < spans.size() && spans[i].y == band.y0; ++i) band.xs.push_back({spans[i].x0, spans[i].x1});
    r.bands_.push_back(std::move(band));
  }
  r.Coalesce();
  return r;
}

void Region::Coalesce() {
  std::vector<Band> out;
  for (Band& b : bands_) {
    // Combine leaves bands without intervals where nothing survived; Bounds calls front() and
    // back() on xs, so they must not stay.
    if (b.xs.empty() || b.y1 <= b.y0) continue;
    if (!out.empty() && out.back().y1 == b.y0 && out.back().xs == b.xs) {
      out.back().y1 = b.y1;
    } else {
      out.push_back(std::move(b));
    }
  }
  bands_ = std::move(out);
}

Box Region::Bounds() const {
  if (bands_.empty()) return {};
  // Bands are sorted by row, so top and bottom come from the first and last, but any band may
  // reach furthest left or right.
  Box b{INT_MAX, bands_.front().y0, INT_MIN, bands_.back().y1};
  for (const Band& band : bands_) {
    b.left = std::min(b.left, band.xs.front().x0);
    b.right = std::max(b.right, band.xs.back().x1);
  }
  return b;
}

int Region::Kind() const {
  if (bands_.empty()) return NULLREGION;
  return bands_.size() == 1 && bands_.front().xs.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

const std::vector<Interval>* Region::Row(int y) const {
  // Finds the first band ending below y. If that band starts after y, the row falls in a gap
  // between bands. The returned pointer refers into bands_ and lasts only until the region
  // changes.
  auto it = std::upper_bound(bands_.begin(), bands_.end(), y, [](int v, const Band& b) { return v < b.y1; });
  if (it == bands_.end() || it->y0 > y) return nullptr;
  return &it->xs;
}

bool Region::Contains(int x, int y) const {
  const auto* row = Row(y);
  if (!row) return false;
  auto it = std::upper_bound(row->begin(), row->end(), x, [](int v, const Interval& i) { return v < i.x1; });
  return it != row->end() && it->x0 <= x;
}

void Region::Offset(int dx, int dy) {
  // A uniform shift keeps order and gaps, so no Coalesce is needed. The sums are not range-checked
  // here; OffsetRgn tests the bounds first.
  for (Band& b : bands_) {
    b.y0 += dy;
    b.y1 += dy;
    for (Interval& i : b.xs) {
      i.x0 += dx;
      i.x1 += dx;
    }
  }
}

bool Region::operator==(const Region& other) const {
  if (bands_.size() != other.bands_.size()) return false;
  for (std::size_t i = 0; i < bands_.size(); ++i) {
    const Band& a = bands_[i];
    const Band& b = other.bands_[i];
    if (a.y0 != b.y0 || a.y1 != b.y1 || a.xs != b.xs) return false;
  }
  return true;
}

Region Region::Combine(const Region& a, const Region& b, RegionOp op) {
  // Cut both band lists at every band edge of either, combine each slab's rows.
  std::vector<int> ys;
  for (const Band& band : a.bands_) ys.insert(ys.end(), {band.y0, band.y1});
  for (const Band& band : b.bands_) ys.insert(ys.end(), {band.y0, band.y1});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  // A named empty list lets ra and rb below bind by reference in both cases, without copying a
  // row.
  static const std::vector<Interval> kNone;
  Region out;
  std::size_t ia = 0, ib = 0;
  for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
    const int y = ys[k];
    while (ia < a.bands_.size() && a.bands_[ia].y1 <= y) ++ia;
    while (ib < b.bands_.size() && b.bands_[ib].y1 <= y) ++ib;
    const auto& ra = ia < a.bands_.size() && a.bands_[ia].y0 <= y ? a.bands_[ia].xs : kNone;
    const auto& rb = ib < b.bands_.size() && b.bands_[ib].y0 <= y ? b.bands_[ib].xs : kNone;
    out.bands_.push_back({y, ys[k + 1], CombineRow(ra, rb, op)});
  }
  out.Coalesce();
  return out;
}

void Region::Clip(const std::vector<Span>& spans, std::vector<Span>& out) const {
  std::size_t bi = 0;
  for (const Span& s : spans) {
    // Spans arrive sorted by row, so the band pointer only moves forward.
    while (bi < bands_.size() && bands_[bi].y1 <= s.y) ++bi;
    if (bi == bands_.size()) break;
    const Band& band = bands_[bi];
    if (band.y0 > s.y) continue;
    // Starts at the first interval ending after the span's start and stops at the first one
    // beginning at or past its end. A span [3,12) over [0,5) and [8,20) gives [3,5) and [8,12).
    auto it = std::upper_bound(band.xs.begin(), band.xs.end(), s.x0, [](int v, const Interval& i) { return v < i.x1; });
    for (; it != band.xs.end() && it->x0 < s.x1; ++it) {
      const int x0 = std::max(s.x0, it->x0);
      const int x1 = std::min(s.x1, it->x1);
      if (x0 < x1) out.push_back({s.y, x0, x1});
    }
  }
}

}  // namespace layer::gfx
