// Polygon fill by the alternate or winding rule, with an active edge list.

#include <algorithm>

#include "raster/raster.h"

namespace layer::gfx {

namespace {

struct Edge {
  // For an edge from (0, 0) to (3, 2), row 1 crosses at 1.5, so CrossingPixel(1) gives 0 + ceil(3
  // / 2) = 2.
  std::int64_t x0, y0, x1, y1;  // y0 < y1
  int dir;                      // +1 going down in point order, -1 going up
  // First pixel x at or right of the crossing with row y: ceil(x0 + (y - y0)(x1 - x0)/(y1 - y0)).
  std::int64_t CrossingPixel(std::int64_t y) const { return x0 + CeilDiv((y - y0) * (x1 - x0), y1 - y0); }
};

struct Crossing {
  std::int64_t x;
  int dir;
};

}  // namespace

void PolygonSpans(std::span<const Pt> points, bool winding, const Box& clip, std::vector<Span>& out) {
  const std::size_t n = points.size();
  if (n < 3 || clip.Empty()) return;
  std::vector<Edge> edges;
  edges.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Pt a = points[i], b = points[(i + 1) % n];
    // A horizontal edge crosses no sampled row, and its zero height would be the divisor in
    // CrossingPixel.
    if (a.y == b.y) continue;
    if (a.y < b.y) {
      edges.push_back({a.x, a.y, b.x, b.y, 1});
    } else {
      edges.push_back({b.x, b.y, a.x, a.y, -1});
    }
  }
  if (edges.empty()) return;
  // Sorting by top row lets next move only forward while rows are walked.
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  std::int64_t yMin = edges.front().y0, yMax = yMin;
  for (const Edge& e : edges) yMax = std::max(yMax, e.y1);
  const std::int64_t top = std::max<std::int64_t>(yMin, clip.top);
  const std::int64_t bottom = std::min<std::int64_t>(yMax, clip.bottom);

  std::vector<const Edge*> active;
  std::vector<Crossing> crossings;
  std::size_t next = 0;
  for (std::int64_t y = top; y < bottom; ++y) {
    while (next < edges.size() && edges[next].y0 <= y) {
      // When the clip starts below the polygon's top, the first row takes in all edges begun above
      // it; those already ended are skipped here.
      if (edges[next].y1 > y) active.push_back(&edges[next]);
      ++next;
    }
    // Dropping an edge at y == y1 leaves its bottom row out, so two edges meeting at a vertex are
    // not both counted when one continues the other downwards.
    std::erase_if(active, [y](const Edge* e) { return e->y1 <= y; });
    crossings.clear();
    for (const Edge* e : active) crossings.push_back({e->CrossingPixel(y), e->dir});
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
    int count = 0;
    // Crossings 2, 5, 8, 11 give [2, 5) and [8, 11) by the alternate rule. With directions +1, +1,
    // -1, -1 the winding counts are 1, 2, 1, so [5, 8) is filled too, as three touching spans.
    for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
      count += winding ? crossings[k].dir : 1;
      const bool inside = winding ? count != 0 : (count & 1) != 0;
      if (!inside) continue;
      const std::int64_t x0 = std::max<std::int64_t>(crossings[k].x, clip.left);
      const std::int64_t x1 = std::min<std::int64_t>(crossings[k + 1].x, clip.right);
      if (x0 < x1) out.push_back({static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1)});
    }
  }
}

}  // namespace layer::gfx
