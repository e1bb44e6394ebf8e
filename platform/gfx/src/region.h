#pragma once
// A region is a sorted list of bands: rows [y0, y1) sharing the same sorted, disjoint,
// non-touching x-intervals. Adjacent bands with equal intervals are merged, so two regions
// covering the same pixels have the same representation. The intervals of every band lie in
// one array, so that making a region of many rows costs no allocation a row.

#include <cstdint>
#include <span>
#include <vector>

#include "raster/spans.h"
#include "surface.h"

namespace layer::gfx {

struct Band {
  int y0;
  int y1;                   // excluded
  std::uint32_t first = 0;  // its intervals in the region's array
  std::uint32_t count = 0;
};

enum class RegionOp { And, Or, Xor, Diff };

class Region {
 public:
  Region() = default;
  static Region FromBox(const Box& box);
  // Spans need not be sorted or merged.
  static Region FromSpans(std::vector<Span> spans);

  bool Empty() const { return bands_.empty(); }
  Box Bounds() const;
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Kind() const;
  bool Contains(int x, int y) const;
  void Offset(int dx, int dy);
  bool operator==(const Region& other) const;

  static Region Combine(const Region& a, const Region& b, RegionOp op);

  // Appends the parts of `spans` (sorted by row) that lie inside the region.
  void Clip(const std::vector<Span>& spans, std::vector<Span>& out) const;
  // The intervals of row y (empty if the row is outside).
  std::span<const Interval> Row(int y) const;

 private:
  std::span<const Interval> Intervals(const Band& b) const { return {xs_.data() + b.first, b.count}; }
  // Appends rows [y0, y1) with `row`'s intervals, as part of the last band when it has the same.
  void AppendRows(int y0, int y1, std::span<const Interval> row);

  std::vector<Band> bands_;
  std::vector<Interval> xs_;
};

}  // namespace layer::gfx
