// The Sphere module: its picture, the type bits that change nothing, and the colour factor 0
// that keeps every stamp in the first bitmap.

#include "module_picture.h"
#include "oruma_fixture.h"
#include "win/crt.h"

namespace {

using SphereTest = OrumaTest;

support::IndexedPicture SpherePicture(int type, int symmetry, unsigned seed = 4) {
  return ModulePicture(ModuleSphere, 12, seed, 320, 200, [&](ModuleRecord& r) {
    r.value[1] = symmetry;
    r.value[2] = type;
  });
}

TEST_F(SphereTest, Picture) {
  EXPECT_TRUE(support::MatchesGolden("oruma/golden/sphere", ModulePicture(ModuleSphere, 30)));
}

TEST_F(SphereTest, WedgeClipNeedsThreeSpheresAndTheSecondCopyChangesNothing) {
  const auto plain8 = SpherePicture(0, 8);
  EXPECT_NE(SpherePicture(1, 8).indices, plain8.indices) << "the wedge clip cuts the spheres";
  EXPECT_EQ(SpherePicture(2, 8).indices, plain8.indices) << "the second copy lands on the first";
  EXPECT_EQ(SpherePicture(1, 2).indices, SpherePicture(0, 2).indices) << "no wedge clip with two spheres";
}

TEST_F(SphereTest, ColourFactorZeroStampsOnlyTheFirstBitmap) {
  // With every control set, the colour factor is the module's first random number & 7; the
  // generator is seeded again just before the module starts.
  unsigned seed = 1;
  for (;; ++seed) {
    crt::srand(seed);
    if ((crt::rand() & 7) == 0) break;
  }
  // Bitmap 0's rings are palette indices 0..50 (size 100: 51 rings), entries 10..60.
  const auto picture = ModulePicture(ModuleSphere, 20, 1, 320, 200, [&](ModuleRecord&) { crt::srand(seed); });
  int painted = 0;
  for (std::uint8_t v : picture.indices) {
    if (v == 0) continue;
    ++painted;
    ASSERT_GE(v, 10);
    ASSERT_LE(v, 60);
  }
  EXPECT_GT(painted, 0);
}

}  // namespace
