// Plasma: the finished cloud covers the whole screen with palette indices on odd, tiny and
// tall screens.

#include <algorithm>
#include <chrono>
#include <thread>

#include "module_canvas.h"

namespace {

class PlasmaTest : public ModuleTest, public testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(PlasmaTest, TheFinishedCloudIsCompleteAndInRange) {
  const auto [w, h] = GetParam();
  ModuleRecord* r = Use(ModulePlasma, w, h);
  r->value[1] = 1;  // previews at most once a second
  crt::srand(7);
  Begin(r);
  // The complete cloud is the only picture without the unpainted middle column or row that
  // a kaleidoscope of an odd screen leaves (and on an even one it is the last picture).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::vector<std::uint8_t> screen;
  bool whole = false;
  while (!whole && std::chrono::steady_clock::now() < deadline) {
    for (int k = 0; k < 200; ++k) r->step(r);
    screen = canvas->Indices();
    whole = std::none_of(screen.begin(), screen.end(), [](std::uint8_t v) { return v == 0; });
    if (!whole) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(whole);
  for (std::uint8_t v : screen) ASSERT_TRUE(v >= 10 && v <= 245) << int(v);
  // A pixel the subdivision never reached would show index 0; a computed 0 is rare.
  EXPECT_LE(std::count(screen.begin(), screen.end(), 10), static_cast<long>(screen.size() / 1000 + 1));
  // Held now: further steps change nothing.
  for (int k = 0; k < 50; ++k) r->step(r);
  EXPECT_TRUE(canvas->Indices() == screen);
}

INSTANTIATE_TEST_SUITE_P(Screens, PlasmaTest,
                         testing::Values(std::pair{1, 1}, std::pair{3, 2}, std::pair{2, 3}, std::pair{5, 97},
                                         std::pair{641, 479}),
                         [](const testing::TestParamInfo<std::pair<int, int>>& p) {
                           return std::to_string(p.param.first) + "x" + std::to_string(p.param.second);
                         });

}  // namespace

namespace {

using PlasmaAllocationTest = ModuleTest;

// An image larger than a 32-bit program can have: nothing is allocated, nothing drawn.
TEST_F(PlasmaAllocationTest, WithoutItsImageItDrawsNothing) {
  ModuleRecord* r = Use(ModulePlasma, 16, 12);
  r->width = 60000;
  r->height = 60000;
  Begin(r);
  Steps(r, 10);
  r->start(r);  // a new cloud tries again, and fails again
  Steps(r, 10);
  for (std::uint8_t v : canvas->Indices()) ASSERT_EQ(v, 0);
}

}  // namespace

#include "module_picture.h"

namespace {

using PlasmaPictureTest = OrumaTest;

// The first kaleidoscope of a cloud (the later ones wait for the update delay).
TEST_F(PlasmaPictureTest, GoldenPicture) {
  EXPECT_TRUE(support::MatchesGolden("oruma/golden/plasma", ModulePicture(ModulePlasma, 60)));
}

}  // namespace
