// What a present converts: the few boxes drawing touched, kept apart while they do not touch,
// merged when they do, never more than the limit, always covering every pixel drawn.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "layer/display.h"
#include "surface.h"
#include "win/gdi.h"

namespace {

using layer::gfx::Box;
using layer::gfx::ChangedArea;

bool Touch(const Box& a, const Box& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// The boxes cover every box added, none touches another, and there are at most kMaxBoxes.
void ExpectSound(const ChangedArea& area, const std::vector<Box>& added) {
  const auto boxes = area.Boxes();
  ASSERT_LE(boxes.size(), ChangedArea::kMaxBoxes);
  for (std::size_t i = 0; i < boxes.size(); ++i)
    for (std::size_t j = i + 1; j < boxes.size(); ++j) EXPECT_FALSE(Touch(boxes[i], boxes[j])) << i << " " << j;
  for (const Box& b : added)
    for (int y = b.top; y < b.bottom; ++y)
      for (int x = b.left; x < b.right; ++x) {
        bool covered = false;
        for (const Box& c : boxes) covered = covered || c.Contains(x, y);
        ASSERT_TRUE(covered) << x << "," << y;
      }
}

TEST(ChangedArea, BoxesApartStayApartAndTouchingOnesMerge) {
  ChangedArea area;
  area.Add({0, 0, 10, 10});
  area.Add({100, 100, 110, 110});
  EXPECT_EQ(area.Boxes().size(), 2u);
  area.Add({2, 2, 5, 5});  // inside the first
  EXPECT_EQ(area.Boxes().size(), 2u);
  area.Add({10, 0, 20, 10});  // shares the first one's right edge
  ASSERT_EQ(area.Boxes().size(), 2u);
  // A box that bridges the two takes both in.
  area.Add({15, 5, 105, 105});
  ASSERT_EQ(area.Boxes().size(), 1u);
  const Box all = area.Boxes()[0];
  EXPECT_EQ(all.left, 0);
  EXPECT_EQ(all.top, 0);
  EXPECT_EQ(all.right, 110);
  EXPECT_EQ(all.bottom, 110);
  area.Add({});
  EXPECT_EQ(area.Boxes().size(), 1u);
  area.Clear();
  EXPECT_TRUE(area.Empty());
}

TEST(ChangedArea, PastTheLimitTheNewBoxJoinsTheOneItGrowsLeast) {
  ChangedArea area;
  std::vector<Box> added;
  for (int i = 0; i < static_cast<int>(ChangedArea::kMaxBoxes); ++i) added.push_back({i * 20, 0, i * 20 + 5, 5});
  for (const Box& b : added) area.Add(b);
  ASSERT_EQ(area.Boxes().size(), ChangedArea::kMaxBoxes);
  // Nearest to the fourth box.
  added.push_back({66, 0, 70, 5});
  area.Add(added.back());
  ExpectSound(area, added);
  EXPECT_EQ(area.Boxes().size(), ChangedArea::kMaxBoxes);
  bool joined = false;
  for (const Box& b : area.Boxes()) joined = joined || (b.left == 60 && b.right == 70);
  EXPECT_TRUE(joined);
}

TEST(ChangedArea, AnyDrawingIsCoveredByFewBoxesThatDoNotTouch) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    ChangedArea area;
    std::vector<Box> added;
    const int n = static_cast<int>(random() % 40) + 1;
    for (int i = 0; i < n; ++i) {
      const int x = static_cast<int>(random() % 120), y = static_cast<int>(random() % 90);
      const int w = static_cast<int>(random() % 12) + 1, h = static_cast<int>(random() % 12) + 1;
      added.push_back({x, y, x + w, y + h});
      area.Add(added.back());
    }
    ExpectSound(area, added);
  }
}

// Through a display: two drawings far apart are presented as two small areas, and what lies
// between them is not converted.
TEST(ChangedArea, APresentConvertsOnlyWhatTheDrawingTouched) {
  auto display = layer::gfx::CreateDisplay(200, 100, layer::gfx::DisplayKind::TrueColor);
  HDC dc = layer::gfx::CreateDisplayDC(display);
  std::vector<std::uint32_t> out(200 * 100, 0x12345678u);
  layer::gfx::Present(*display, out.data(), 200 * 4);  // the first present: all of it
  std::fill(out.begin(), out.end(), 0x12345678u);
  PatBlt(dc, 2, 2, 4, 4, WHITENESS);
  PatBlt(dc, 190, 90, 5, 5, WHITENESS);
  const auto changes = layer::gfx::TakeChanges(*display);
  ASSERT_TRUE(changes.has_value());
  ASSERT_EQ(changes->rects.size(), 2u);
  long long area = 0;
  for (const auto& r : changes->rects) area += static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
  EXPECT_EQ(area, 16 + 25);

  PatBlt(dc, 2, 2, 4, 4, BLACKNESS);
  PatBlt(dc, 190, 90, 5, 5, BLACKNESS);
  const layer::gfx::DirtyRect bounds = layer::gfx::Present(*display, out.data(), 200 * 4);
  EXPECT_EQ(bounds.left, 2);
  EXPECT_EQ(bounds.bottom, 95);
  EXPECT_EQ(out[3 * 200 + 3], 0xff000000u);
  EXPECT_EQ(out[92 * 200 + 192], 0xff000000u);
  EXPECT_EQ(out[50 * 200 + 100], 0x12345678u);  // between the two: left alone
  layer::gfx::ReleaseDisplayDC(dc);
}

}  // namespace
