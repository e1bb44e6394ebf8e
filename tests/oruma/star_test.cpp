// Star: the camera's projection and rotation, and the field's streaks.

#include <cmath>

#include "module_canvas.h"
#include "modules/star_camera.h"

namespace {

TEST(StarCamera, ProjectsOntoTheScreenCentreAndFailsAtOrBehindTheCamera) {
  StarCamera camera{};
  InitStarCamera(&camera);
  EXPECT_EQ(camera.width, 320.0);
  SetCameraScreen(&camera, 0, 0, 640, 400);
  struct Case {
    StarPoint p;
    bool ok;
    std::int32_t sx, sy;
  };
  // clang-format off
  const Case cases[] = {
      {{0, 0, 75}, true, 320, 200},    {{100, 50, 75}, true, 420, 150}, {{-100, -50, 75}, true, 220, 250},
      {{1, 1, -124}, true, 520, 0},    {{3, 3, -125}, false, 0, 0},     {{3, 3, -300}, false, 0, 0},
      {{1e9, 0, -124.999}, true, INT32_MIN, 200},  // beyond the integers: far off the screen
  };
  // clang-format on
  for (const Case& c : cases) {
    std::int32_t sx = 7, sy = 7;
    EXPECT_EQ(camera.project(&camera, &c.p, &sx, &sy), c.ok) << c.p.x << " " << c.p.z;
    EXPECT_EQ(camera.behind, c.ok ? 0u : 1u);
    EXPECT_EQ(sx, c.sx);
    EXPECT_EQ(sy, c.sy);
  }
}

TEST(StarCamera, RotatesAboutZThenXThenY) {
  const double q = std::acos(0.0);  // a quarter turn
  struct Case {
    StarPoint in;
    double ax, ay, az;
    StarPoint out;
  };
  const Case cases[] = {
      {{1, 0, 0}, 0, 0, q, {0, -1, 0}},
      {{0, 1, 0}, q, 0, 0, {0, 0, -1}},
      {{0, 0, 1}, 0, q, 0, {-1, 0, 0}},
      // z first: (1, 0, 0) -> (0, -1, 0); then x: -> (0, 0, 1); then y: -> (-1, 0, 0).
      {{1, 0, 0}, q, q, q, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    StarPoint p = c.in;
    RotatePoint(&p, c.ax, c.ay, c.az);
    EXPECT_NEAR(p.x, c.out.x, 1e-12);
    EXPECT_NEAR(p.y, c.out.y, 1e-12);
    EXPECT_NEAR(p.z, c.out.z, 1e-12);
  }
}

using StarTest = ModuleTest;

TEST_F(StarTest, NoStarsDrawNothing) {
  ModuleRecord* r = Use(ModuleStar, 64, 40);
  r->value[0] = 0;
  Begin(r);
  Steps(r, 20);
  for (std::uint8_t v : canvas->Indices()) ASSERT_EQ(v, 0);
}

// Without rotation the stars fly straight at the viewer and streak outward from the centre: a
// streak starts at the star's old position and runs away from the centre, so none crosses it.
TEST_F(StarTest, WithoutRotationStreaksRunOutwardFromTheCentre) {
  ModuleRecord* r = Use(ModuleStar, 200, 120);
  r->value[0] = 30;
  r->value[2] = 1;
  crt::srand(2);
  Begin(r);
  Steps(r, 30);
  int drawn = 0;
  for (int s = 0; s < 200; ++s) {
    canvas->Clear(WHITENESS);
    r->step(r);
    const auto p = canvas->Indices();
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 200; ++x)
        if (p[static_cast<std::size_t>(y * 200 + x)] != 255) {
          ++drawn;
          ASSERT_FALSE(x == 100 && y == 60);
        }
  }
  EXPECT_GT(drawn, 100);
}

}  // namespace

#include "module_picture.h"

namespace {

// Streaks of the default field, and of pentagons in a turning field.
TEST_F(StarTest, GoldenPictures) {
  EXPECT_TRUE(support::MatchesGolden("oruma/golden/star", ModulePicture(ModuleStar, 120)));
  EXPECT_TRUE(support::MatchesGolden("oruma/golden/star-shapes",
                                     ModulePicture(ModuleStar, 60, 5, 320, 200, [](ModuleRecord& r) {
                                       r.value[0] = 40;
                                       r.value[1] = 6;
                                       r.value[2] = 12;
                                       r.value[3] = 20;
                                       r.value[5] = -30;
                                       r.value[7] = 5;
                                       r.value[8] = 4;
                                     })));
}

}  // namespace
