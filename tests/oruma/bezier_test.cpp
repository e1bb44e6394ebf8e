// Bezier's picture: a seeded run with the defaults (ten copies of one wide curve, never
// erased) and one with a short trail and three curves.

#include "module_picture.h"
#include "oruma_fixture.h"

namespace {

using BezierTest = OrumaTest;

TEST_F(BezierTest, GoldenPictures) {
  EXPECT_TRUE(support::MatchesGolden("oruma/golden/bezier", ModulePicture(ModuleBezier, 60)));
  EXPECT_TRUE(support::MatchesGolden("oruma/golden/bezier-trail",
                                     ModulePicture(ModuleBezier, 90, 2, 320, 200, [](ModuleRecord& r) {
                                       r.value[0] = 5;  // three curves
                                       r.value[1] = 3;
                                       r.value[2] = 5;  // 15 steps
                                       r.value[3] = 4;
                                     })));
}

}  // namespace
