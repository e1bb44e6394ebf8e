// The Vortex module: its picture, one ring a frame until the circle has collapsed, and the
// hold before the next vortex.

#include "module_picture.h"
#include "oruma_fixture.h"
#include "win/system.h"

namespace {

using VortexTest = OrumaTest;

TEST_F(VortexTest, Picture) {
  EXPECT_TRUE(support::MatchesGolden("oruma/golden/vortex", ModulePicture(ModuleVortex, 45)));
}

TEST_F(VortexTest, PaintsOneRingAStepThenHoldsTheCollapsedPicture) {
  ModuleRun run(ModuleVortex, 320, 200, 2);
  ModuleRecord& r = run.Record();
  // The half diagonal is 188.7 and the collapse rate 5..6 a step: at most 38 rings.
  for (int k = 0; k < 40; ++k) ASSERT_EQ(r.step(&r), GiveUpFrame) << k;
  const auto collapsed = PictureOf(run);
  for (int k = 0; k < 10; ++k) ASSERT_EQ(r.step(&r), GiveUpFrame);
  EXPECT_EQ(PictureOf(run).indices, collapsed.indices) << "nothing is drawn while the vortex is held";
  EXPECT_NE(collapsed.indices[5 * 320 + 5], 0) << "the first ring starts in the corners";
}

TEST_F(VortexTest, WithoutHoldTheNextVortexStartsRightAfterTheCollapse) {
  ModuleRun run(ModuleVortex, 320, 200, 2, [](ModuleRecord& r) { r.value[3] = 0; });
  ModuleRecord& r = run.Record();
  // The clock moves on between the steps, yet the vortex is painted to its end (31 to 37
  // rings) before the next one starts.
  int yielded = 0;
  while (r.step(&r) == GiveUpFrame && yielded < 100) {
    ++yielded;
    Sleep(1);
  }
  EXPECT_GE(yielded, 30);
  EXPECT_LE(yielded, 38);
  // The new vortex paints its first ring at the next step, over the old outer band.
  const auto before = PictureOf(run);
  EXPECT_EQ(r.step(&r), GiveUpFrame);
  EXPECT_NE(PictureOf(run).indices, before.indices);
}

}  // namespace
