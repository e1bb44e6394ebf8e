#include "raster/spans.h"

#include <algorithm>
#include <cassert>

namespace layer::gfx {

bool Mix::IsNop() const { return xorMask == 0 && andMask != 0 && (andMask & (andMask + 1)) == 0; }

Mix MakeMix(int rop2, std::uint32_t pen, std::uint32_t valueMask) {
  // Bit (2p + d) of (rop2 - 1) is the result for pen bit p and destination bit d. For a fixed
  // p the result is one of 0, 1, d or ~d: and = f(p,0) ^ f(p,1), xor = f(p,0).
  const unsigned table = static_cast<unsigned>(std::clamp(rop2, 1, 16) - 1);
  auto bit = [table](int p, int d) { return (table >> (2 * p + d)) & 1u; };
  const std::uint32_t and1 = (bit(1, 0) ^ bit(1, 1)) ? ~0u : 0u;
  const std::uint32_t xor1 = bit(1, 0) ? ~0u : 0u;
  const std::uint32_t and0 = (bit(0, 0) ^ bit(0, 1)) ? ~0u : 0u;
  const std::uint32_t xor0 = bit(0, 0) ? ~0u : 0u;
  Mix m;
  m.andMask = ((pen & and1) | (~pen & and0)) & valueMask;
  m.xorMask = ((pen & xor1) | (~pen & xor0)) & valueMask;
  return m;
}

namespace {

// Orders spans by row, then by start. Primitives give many spans over few rows (a wide curve
// covers each row once per segment it crosses), so a counting pass by row and a short sort of
// each row beats one comparison sort of the whole list.
void SortSpans(std::vector<Span>& spans) {
  const auto byStart = [](const Span& a, const Span& b) { return a.x0 < b.x0; };
  const auto [lowest, highest] =
      std::minmax_element(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.y < b.y; });
  const std::int64_t top = lowest->y;
  const std::size_t rows = static_cast<std::size_t>(std::int64_t{highest->y} - top + 1);
  if (rows > 2 * spans.size() + 64) {
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.y != b.y ? a.y < b.y : a.x0 < b.x0; });
    return;
  }
  std::vector<std::size_t> next(rows + 1, 0);
  for (const Span& s : spans) ++next[static_cast<std::size_t>(s.y - top) + 1];
  for (std::size_t r = 1; r <= rows; ++r) next[r] += next[r - 1];
  std::vector<Span> sorted(spans.size());
  for (const Span& s : spans) sorted[next[static_cast<std::size_t>(s.y - top)]++] = s;
  // next[r] now ends row r, which is where row r + 1 begins.
  std::size_t begin = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    const std::size_t end = next[r];
    if (end - begin > 1)
      std::sort(sorted.begin() + static_cast<std::ptrdiff_t>(begin), sorted.begin() + static_cast<std::ptrdiff_t>(end),
                byStart);
    begin = end;
  }
  spans.swap(sorted);
}

}  // namespace

void NormaliseSpans(std::vector<Span>& spans) {
  std::erase_if(spans, [](const Span& s) { return s.x1 <= s.x0; });
  if (spans.size() < 2) return;
  SortSpans(spans);
  std::size_t out = 0;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (out > 0 && spans[out - 1].y == spans[i].y && spans[i].x0 <= spans[out - 1].x1) {
      spans[out - 1].x1 = std::max(spans[out - 1].x1, spans[i].x1);
    } else {
      spans[out++] = spans[i];
    }
  }
  spans.resize(out);
}

void SubtractSpans(std::vector<Span>& spans, std::vector<Span>& taken) {
  NormaliseSpans(spans);
  NormaliseSpans(taken);
  std::vector<Span> out;
  out.reserve(spans.size());
  std::size_t t = 0;
  for (const Span& s : spans) {
    while (t < taken.size() && (taken[t].y < s.y || (taken[t].y == s.y && taken[t].x1 <= s.x0))) ++t;
    int x = s.x0;
    for (std::size_t k = t; k < taken.size() && taken[k].y == s.y && taken[k].x0 < s.x1; ++k) {
      if (taken[k].x0 > x) out.push_back({s.y, x, taken[k].x0});
      x = std::max(x, taken[k].x1);
    }
    if (x < s.x1) out.push_back({s.y, x, s.x1});
  }
  spans.swap(out);
}

void CompactSpans(std::vector<Span>& spans, std::size_t& limit) {
  if (spans.size() < limit) return;
  NormaliseSpans(spans);
  limit = std::max(limit, 2 * spans.size());
}

namespace {

template <typename T>
void WriteRow(T* row, int x0, int x1, Mix mix) {
  const T andMask = static_cast<T>(mix.andMask);
  const T xorMask = static_cast<T>(mix.xorMask);
  if (andMask == 0) {
    std::fill(row + x0, row + x1, xorMask);
    return;
  }
  for (int x = x0; x < x1; ++x) row[x] = static_cast<T>((row[x] & andMask) ^ xorMask);
}

}  // namespace

void FillSpans(Surface& surface, std::span<const Span> spans, Mix mix) {
  if (spans.empty()) return;
  Box touched{spans.front().x0, spans.front().y, spans.front().x1, spans.front().y + 1};
  for (const Span& s : spans) {
    assert(s.y >= 0 && s.y < surface.height && s.x0 >= 0 && s.x1 <= surface.width);
    touched = Union(touched, Box{s.x0, s.y, s.x1, s.y + 1});
    surface.WithPixelType([&](auto pixel) { WriteRow(surface.Row<decltype(pixel)>(s.y), s.x0, s.x1, mix); });
  }
  if (!mix.IsNop()) surface.MarkDirty(touched);
}

}  // namespace layer::gfx
