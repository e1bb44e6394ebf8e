// Cyclic's picture: a seeded run with the defaults (thick dot lines, never erased) and one with
// nested shapes in four copies and a short trail.

#include <algorithm>

#include "module_canvas.h"
#include "module_picture.h"

namespace {

constexpr std::uint8_t Untouched = 255;  // the screen is made white before each step

using CyclicPictureTest = OrumaTest;

TEST_F(CyclicPictureTest, GoldenPictures) {
  EXPECT_TRUE(support::MatchesGolden("oruma/golden/cyclic", ModulePicture(ModuleCyclic, 150)));
  EXPECT_TRUE(support::MatchesGolden("oruma/golden/cyclic-shapes",
                                     ModulePicture(ModuleCyclic, 150, 3, 320, 200, [](ModuleRecord& r) {
                                       r.value[0] = 3;
                                       r.value[1] = 5;   // a quick figure
                                       r.value[2] = 10;  // 30 frames
                                       r.value[3] = 40;
                                       r.value[4] = 4;
                                       r.value[6] = 5;
                                       r.value[7] = 3;
                                     })));
}

using CyclicTest = ModuleTest;

// With Diameter 0 the size pulses between 70 and 140: one object's dot line, measured across
// its path wherever the footprint lies wholly on the screen.
TEST_F(CyclicTest, Diameter0PulsesBetween70And140) {
  ModuleRecord* r = Use(ModuleCyclic, 480, 360);
  r->value[0] = 1;
  r->value[3] = 0;
  crt::srand(9955);  // a quick pulse: about 0.2 radians a step
  Begin(r);
  int smallest = 1000, largest = 0, measured = 0;
  for (int s = 0; s < 150; ++s) {
    canvas->Clear(WHITENESS);
    r->step(r);
    const auto p = canvas->Indices();
    int left = 100000, right = -1, top = 100000, bottom = -1;
    for (int y = 0; y < canvas->height; ++y)
      for (int x = 0; x < canvas->width; ++x)
        if (p[static_cast<std::size_t>(y * canvas->width + x)] != Untouched) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    if (right < 0 || left == 0 || top == 0 || right == canvas->width - 1 || bottom == canvas->height - 1) continue;
    const int across = std::min(right - left, bottom - top) + 1;
    smallest = std::min(smallest, across);
    largest = std::max(largest, across);
    ++measured;
  }
  ASSERT_GT(measured, 30);
  EXPECT_GE(smallest, 69);
  EXPECT_LE(largest, 146);
  EXPECT_LT(smallest, 90);
  EXPECT_GT(largest, 125);
}

}  // namespace
