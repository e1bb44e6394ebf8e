// The Polygon module: its picture, and the colours of the fill and the outline.

#include <set>

#include "module_picture.h"
#include "oruma_fixture.h"

namespace {

using PolygonTest = OrumaTest;

// The hardware entries a picture shows (logical palette index i shows as entry i + 10).
std::set<int> EntriesOf(const support::IndexedPicture& picture) {
  return {picture.indices.begin(), picture.indices.end()};
}

TEST_F(PolygonTest, Picture) {
  EXPECT_TRUE(support::MatchesGolden("oruma/golden/polygon", ModulePicture(ModulePolygon, 60)));
}

TEST_F(PolygonTest, FillInTheStepColourOutlineInItsMirror) {
  // After one step the colour is 2, its mirror 236 - 2 = 234: entries 12 and 244.
  struct Case {
    int vertices, border;
    std::set<int> entries;
  };
  const Case cases[] = {
      {3, 0, {0, 12}},
      {3, 1, {0, 12, 244}},
      {2, 0, {0, 244}},  // two vertices show only as their outline, border or not
  };
  for (const Case& c : cases) {
    const auto picture = ModulePicture(ModulePolygon, 1, 5, 320, 200, [&](ModuleRecord& r) {
      r.value[0] = c.vertices;
      r.value[3] = c.border;
    });
    EXPECT_EQ(EntriesOf(picture), c.entries) << c.vertices << " vertices, border " << c.border;
  }
}

TEST_F(PolygonTest, TheColourClimbsToTheTopOfThePaletteAndTurnsBack) {
  // Steps 1..234 paint colours 2..235, then the colour runs down again: 234, 233, 232, ...
  ModuleRun run(ModulePolygon, 64, 40, 3, [](ModuleRecord& r) { r.value[1] = 1; });
  ModuleRecord& r = run.Record();
  for (int k = 0; k < 236; ++k) r.step(&r);
  PatBlt(run.Dc(), 0, 0, 64, 40, BLACKNESS);
  r.step(&r);
  const std::set<int> last = EntriesOf(PictureOf(run));
  EXPECT_TRUE(last.count(10 + 232)) << "the 237th step paints colour 232";
  EXPECT_EQ(last.size(), 2u);
}

}  // namespace
