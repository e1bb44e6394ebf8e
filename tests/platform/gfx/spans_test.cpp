// Merging spans, the step every primitive ends with: whatever the order they come in, the
// result covers exactly the pixels of the input, one span per run, ordered by row and start.

#include "raster/spans.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using layer::gfx::NormaliseSpans;
using layer::gfx::Span;

std::set<std::pair<int, int>> Pixels(const std::vector<Span>& spans) {
  std::set<std::pair<int, int>> pixels;
  for (const Span& s : spans)
    for (int x = s.x0; x < s.x1; ++x) pixels.emplace(s.y, x);
  return pixels;
}

// Rows spread over `rowRange` rows: dense (many spans a row) and sparse (rows far apart).
class SpanMerge : public testing::TestWithParam<int> {};

TEST_P(SpanMerge, CoversTheSamePixelsWithOrderedDisjointRuns) {
  std::mt19937 rng(static_cast<unsigned>(GetParam()));
  const int rowRange = GetParam();
  std::vector<Span> spans;
  for (int i = 0; i < 500; ++i) {
    const int y = static_cast<int>(rng() % static_cast<unsigned>(rowRange)) - rowRange / 2;
    const int x0 = static_cast<int>(rng() % 200) - 100;
    spans.push_back({y, x0, x0 + static_cast<int>(rng() % 12) - 2});  // some empty or backwards
  }
  const auto want = Pixels(spans);
  NormaliseSpans(spans);
  EXPECT_EQ(Pixels(spans), want);
  for (std::size_t i = 1; i < spans.size(); ++i) {
    const Span &a = spans[i - 1], &b = spans[i];
    ASSERT_TRUE(a.y < b.y || (a.y == b.y && a.x1 < b.x0)) << "spans " << i - 1 << " and " << i;
  }
  for (const Span& s : spans) ASSERT_LT(s.x0, s.x1);
}

INSTANTIATE_TEST_SUITE_P(Rows, SpanMerge, testing::Values(1, 40, 1000, 2000000), testing::PrintToStringParamName());

}  // namespace
