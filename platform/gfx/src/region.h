#pragma once
// A region is a sorted list of bands: rows [y0, y1) sharing the same sorted, disjoint,
// non-touching x-intervals. Adjacent bands with equal intervals are merged, so two regions
// covering the same pixels have the same representation.

#include <vector>

#include "raster/spans.h"
#include "surface.h"

namespace layer::gfx {

struct Band {
  int y0;
  int y1;  // excluded
  std::vector<Interval> xs;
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
  const std::vector<Band>& Bands() const { return bands_; }
  bool operator==(const Region& other) const;

  static Region Combine(const Region& a, const Region& b, RegionOp op);

  // Appends the parts of `spans` (sorted by row) that lie inside the region.
  void Clip(const std::vector<Span>& spans, std::vector<Span>& out) const;
  // The intervals of row y (empty if the row is outside).
  const std::vector<Interval>* Row(int y) const;

 private:
  void Coalesce();
  std::vector<Band> bands_;
};

}  // namespace layer::gfx
