// Bezier and Cyclic erase their trails by replaying the head's motion in black a fixed number
// of steps later. The footprint of every head step is recorded in a first run that erases
// nothing (the screen made white before each step, so black outlines count too); a second run
// with a short trail must then show exactly those footprints painted in order, each blacked
// out again the trail's length later, pixel for pixel, also while live controls change every
// step.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "module_canvas.h"

namespace {

constexpr int W = 160, H = 100;
constexpr std::uint8_t White = 255;

using Picture = std::vector<std::uint8_t>;

struct Live {
  int control, lo, hi;
};

struct TrailCase {
  const char* name;
  int module;
  std::vector<std::pair<int, int>> values;  // control, value
  std::vector<Live> live;                   // controls that follow the oscillator
};

void PrintTo(const TrailCase& c, std::ostream* os) { *os << c.name; }

class TrailTest : public ModuleTest, public testing::WithParamInterface<TrailCase> {
 protected:
  ModuleRecord* Configure(int trailLength) {
    const TrailCase& c = GetParam();
    ModuleRecord* r = Use(c.module, W, H);
    for (auto [control, value] : c.values) r->value[control] = value;
    for (const Live& l : c.live) {
      r->source[l.control] = SourceOscillate;
      r->rangeLo[l.control] = l.lo;
      r->rangeHi[l.control] = l.hi;
    }
    r->value[2] = trailLength;
    crt::srand(11);
    Begin(r);
    return r;
  }

  // What each head step painted (White where it painted nothing), from a run without erasing.
  std::vector<Picture> Footprints(int steps) {
    ModuleRecord* r = Configure(100);
    std::vector<Picture> out;
    for (int s = 0; s < steps; ++s) {
      canvas->Clear(WHITENESS);
      r->step(r);
      out.push_back(canvas->Indices());
    }
    r->destroy(r);
    return out;
  }

  static Picture Compose(const std::vector<Picture>& footprints, int trailSteps) {
    Picture screen(static_cast<std::size_t>(W) * H, 0);
    for (std::size_t s = 0; s < footprints.size(); ++s) {
      for (std::size_t i = 0; i < screen.size(); ++i)
        if (footprints[s][i] != White) screen[i] = footprints[s][i];
      if (trailSteps >= 0 && s >= static_cast<std::size_t>(trailSteps)) {
        const Picture& old = footprints[s - static_cast<std::size_t>(trailSteps)];
        for (std::size_t i = 0; i < screen.size(); ++i)
          if (old[i] != White) screen[i] = 0;
      }
    }
    return screen;
  }

  static int Drawn(const Picture& p) {
    return static_cast<int>(std::count_if(p.begin(), p.end(), [](std::uint8_t v) { return v != 0; }));
  }
};

TEST_P(TrailTest, OnlyTheLastTrailStaysAndAFlushLeavesTheScreenBlack) {
  constexpr int Steps = 40;
  const auto footprints = Footprints(Steps);
  for (int trailLength : {1, 2, 5}) {
    SCOPED_TRACE(testing::Message() << "Trail Length " << trailLength);
    ModuleRecord* r = Configure(trailLength);
    for (int s = 0; s < Steps; ++s) r->step(r);
    const Picture expected = Compose(footprints, 3 * trailLength);
    const Picture screen = canvas->Indices();
    EXPECT_GT(Drawn(expected), 0);
    EXPECT_TRUE(screen == expected) << Drawn(screen) << " pixels drawn, " << Drawn(expected) << " expected";
    // Destroyed while the saver runs (a switch to other modules): every pending trail goes.
    Running = 1;
    r->destroy(r);
    Running = 0;
    EXPECT_EQ(Drawn(canvas->Indices()), 0);
  }
}

TEST_P(TrailTest, TrailLength100ErasesNothingNotEvenAtTheEnd) {
  constexpr int Steps = 30;
  const auto footprints = Footprints(Steps);
  ModuleRecord* r = Configure(100);
  for (int s = 0; s < Steps; ++s) r->step(r);
  const Picture expected = Compose(footprints, -1);
  EXPECT_TRUE(canvas->Indices() == expected);
  Running = 1;
  r->destroy(r);
  Running = 0;
  EXPECT_TRUE(canvas->Indices() == expected);
}

// clang-format off
const TrailCase Cases[] = {
    {"BezierWide", ModuleBezier, {{0, 3}, {3, 5}}, {}},
    {"BezierLive", ModuleBezier, {{0, 4}, {3, 2}}, {{1, 1, 9}, {4, 1, 12}}},
    {"CyclicDots", ModuleCyclic, {{0, 3}, {3, 12}}, {}},
    {"CyclicShapesLive",
     ModuleCyclic,
     {{0, 3}, {6, 5}, {7, 0}},
     {{1, 1, 50}, {3, 4, 25}, {4, 1, 4}, {5, -100, 100}}},
    {"CyclicNestedLive", ModuleCyclic, {{0, 2}, {3, 20}, {6, 3}, {7, 5}}, {{4, 1, 3}, {5, -60, 60}}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Modules, TrailTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<TrailCase>& p) { return std::string(p.param.name); });

}  // namespace
