// Pattern: images painted ring by ring from the border inward, held, and followed by the next.

#include "module_canvas.h"

namespace {

using PatternTest = ModuleTest;

TEST_F(PatternTest, AOnePixelScreenCompletesInOneRing) {
  ModuleRecord* r = Use(ModulePattern, 1, 1);
  crt::srand(3);
  Begin(r);
  EXPECT_EQ(r->step(r), 0);
  const std::uint8_t v = canvas->Indices()[0];
  EXPECT_TRUE(v >= 10 && v <= 245) << int(v);
  EXPECT_EQ(r->step(r), GiveUpFrame);  // held for Image Duration
}

TEST_F(PatternTest, ImageDuration0StartsTheNextImageAtOnce) {
  for (int duration : {0, 30}) {
    ModuleRecord* r = Use(ModulePattern, 8, 6);  // three rings: one step
    r->value[3] = duration;
    crt::srand(5);
    Begin(r);
    EXPECT_EQ(r->step(r), 0);
    EXPECT_EQ(r->step(r), duration == 0 ? 0 : GiveUpFrame) << duration;
    r->destroy(r);
  }
}

TEST_F(PatternTest, EveryMemberPaintsTheWholeScreenInRange) {
  for (int member = 0; member <= 21; ++member) {
    for (int turbulence : {0, 60, 100}) {
      ModuleRecord* r = Use(ModulePattern, 13, 29);  // taller than wide
      r->value[1] = turbulence;
      r->value[2] = member;
      r->value[4] = 5;
      crt::srand(static_cast<unsigned>(member * 7 + turbulence));
      Begin(r);
      canvas->Clear();
      EXPECT_EQ(r->step(r), 0);
      while (r->step(r) != GiveUpFrame) {
      }
      for (std::uint8_t v : canvas->Indices()) ASSERT_TRUE(v >= 10 && v <= 245) << member << " " << int(v);
      r->destroy(r);
    }
  }
}

}  // namespace

namespace {

// A screen whose column sums would need more than a 32-bit program can have: the buffers are
// not allocated, and the module draws nothing and touches nothing.
TEST_F(PatternTest, WithoutItsBuffersItDrawsNothing) {
  ModuleRecord* r = Use(ModulePattern, 16, 12);
  r->width = 600000000;
  Begin(r);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(r->step(r), 0);
  for (std::uint8_t v : canvas->Indices()) ASSERT_EQ(v, 0);
}

}  // namespace

#include "module_picture.h"

namespace {

// A whole image (a hundred rings, three a frame) with the defaults, and one with turbulence.
TEST_F(PatternTest, GoldenPictures) {
  EXPECT_TRUE(support::MatchesGolden("oruma/golden/pattern", ModulePicture(ModulePattern, 40)));
  EXPECT_TRUE(support::MatchesGolden("oruma/golden/pattern-turbulence",
                                     ModulePicture(ModulePattern, 40, 4, 320, 200, [](ModuleRecord& r) {
                                       r.value[1] = 70;
                                       r.value[4] = 2;
                                     })));
}

}  // namespace
