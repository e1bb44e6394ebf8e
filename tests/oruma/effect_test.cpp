// The Effect module: its pictures over a striped screen, the nested inverted rectangles, the
// mirror fold, and the interval between effects.

#include "module_picture.h"
#include "oruma_fixture.h"

namespace {

using EffectTest = OrumaTest;

constexpr int W = 320, H = 200;

// Diagonal bands of every palette entry, so that folds and stretches show where pixels came
// from.
void PaintBands(HDC dc) {
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) SetPixel(dc, x, y, PALETTEINDEX(static_cast<WORD>((x + 2 * y) / 3 % 236)));
  }
}

std::uint8_t At(const support::IndexedPicture& p, int x, int y) {
  return p.indices[static_cast<std::size_t>(y * p.width + x)];
}

// A run of the Effect module with the given type at every step (interval 0) over the bands.
struct EffectRun {
  explicit EffectRun(int type, unsigned seed = 3)
      : run(ModuleEffect, W, H, seed, [type](ModuleRecord& r) {
          r.value[0] = type;
          r.value[3] = 0;
        }) {
    PaintBands(run.Dc());
  }
  ModuleRun run;
};

TEST_F(EffectTest, Pictures) {
  // A random effect at every step, then the four sphere shapes.
  ModuleRun mixed(ModuleEffect, W, H, 8, [](ModuleRecord& r) {
    r.source[0] = SourceRandom;
    r.value[3] = 0;
  });
  PaintBands(mixed.Dc());
  mixed.Frames(6);
  EXPECT_TRUE(support::MatchesGolden("oruma/golden/effect", PictureOf(mixed)));

  for (const int type : {21, 22, 23, 24}) {
    EffectRun spheres(type);
    spheres.run.Frames(3);
    EXPECT_TRUE(support::MatchesGolden("oruma/golden/effect_spheres" + std::to_string(type), PictureOf(spheres.run)));
  }
}

TEST_F(EffectTest, RectangleRingsInvertAndRestoreInTurn) {
  ModuleRun run(ModuleEffect, W, H, 3, [](ModuleRecord& r) { r.value[3] = 0; });
  ModuleRecord& r = run.Record();
  r.step(&r);
  const auto p = PictureOf(run);
  // Black (entry 0) inverted is white (entry 255). The first ring is W' x H' from the corner,
  // so the last column and row stay; the second ring, X = 100..107 and Y = 80..87 inside,
  // turns the middle back.
  EXPECT_EQ(At(p, 0, 0), 255);
  EXPECT_EQ(At(p, 50, 50), 255);
  EXPECT_EQ(At(p, W - 1, 10), 0);
  EXPECT_EQ(At(p, 10, H - 1), 0);
  EXPECT_EQ(At(p, 160, 100), 0);
}

TEST_F(EffectTest, NothingHappensBeforeTheInterval) {
  ModuleRun run(ModuleEffect, W, H, 3);  // 20 seconds
  ModuleRecord& r = run.Record();
  for (int k = 0; k < 5; ++k) EXPECT_EQ(r.step(&r), 0);
  for (std::uint8_t v : PictureOf(run).indices) ASSERT_EQ(v, 0);
}

TEST_F(EffectTest, FoldOfDepthOneMirrorsTheTopLeftQuarter) {
  EffectRun e(6);
  ModuleRecord& r = e.run.Record();
  r.step(&r);
  const auto p = PictureOf(e.run);
  // The right half ends at x = W (the copy's origin pixel, just off the screen), so pixel
  // W - x shows pixel x; the bottom half likewise.
  for (int y = 1; y < H / 2; ++y) {
    for (int x = 1; x < W / 2; ++x) {
      ASSERT_EQ(At(p, W - x, y), At(p, x, y)) << x << "," << y;
      ASSERT_EQ(At(p, x, H - y), At(p, x, y)) << x << "," << y;
      ASSERT_EQ(At(p, W - x, H - y), At(p, x, y)) << x << "," << y;
    }
  }
  EXPECT_EQ(At(p, 10, 20), 10 + (10 + 40) / 3) << "the top-left quarter keeps its pixels";
}

}  // namespace
