// The module runner the module tests stand on: frames of "Strength" steps, a step that gives up
// the frame, and the surface read back as palette indices.

#include "module_picture.h"
#include "oruma_fixture.h"

namespace {

using ModuleRunTest = OrumaTest;

int stepsTaken = 0;

// Paints the step's number as an entry of the module palette at (step, 0), which is hardware
// entry 10 + step; gives up the frame every 4th step.
int CountingStep(ModuleRecord* self) {
  SetPixel(self->dc, stepsTaken, 0, PALETTEINDEX(static_cast<WORD>(stepsTaken)));
  ++stepsTaken;
  return stepsTaken % 4 == 0 ? GiveUpFrame : 0;
}
int Nothing(ModuleRecord*) { return 0; }

TEST_F(ModuleRunTest, FramesMakeStrengthStepsUntilOneGivesUp) {
  stepsTaken = 0;
  ModuleRun run(ModuleBezier, 16, 2, 1, [](ModuleRecord& r) {
    r.step = CountingStep;
    r.prepare = r.create = r.start = r.destroy = Nothing;
    r.value[StrengthControl] = 3;
  });
  run.Frames(1);
  EXPECT_EQ(stepsTaken, 3);
  run.Frames(1);  // the 4th step gives up the rest of this frame
  EXPECT_EQ(stepsTaken, 4);
  run.Frames(1);
  EXPECT_EQ(stepsTaken, 7);

  const support::IndexedPicture picture = PictureOf(run);
  ASSERT_EQ(picture.indices.size(), 32u);
  for (int x = 0; x < 7; ++x) EXPECT_EQ(picture.indices[static_cast<std::size_t>(x)], 10 + x) << x;
  EXPECT_EQ(picture.indices[7], 0);
  EXPECT_EQ(picture.indices[16], 0);
}

}  // namespace
