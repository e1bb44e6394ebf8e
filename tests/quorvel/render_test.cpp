// Drawing biots on the screen: own colours, the dark shade of damage, flashes, erasing on a
// move, flicker-free drawing through the off-screen buffer, and repainting a region.

#include <gtest/gtest.h>

#include "quor_world.h"

namespace {

constexpr COLORREF kBrightGreen = 0x00FF00, kDarkGreen = 0x008000, kYellow = 0x00FFFF, kBlack = 0;

class Render : public QuorWorld, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    QuorWorld::SetUp();
    MakeWorld(320, 240);
    env_->FlickerFreeNow = GetParam();
    env_->friction = 0;
    Genome g = SimpleGenes(1, 0, 7, kGreen);  // one arm straight down from the centre
    b_ = Place(g, 100, 100);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
  // The first pixel of the arm is the centre; its end is left out, as lines leave their last pixel.
  COLORREF Arm(const Biot& b) const { return At(b.PosX, b.PosY + 2); }
  Biot* b_ = nullptr;
};

TEST_P(Render, OwnColoursBrightWhenWholeAndDarkWhileDamaged) {
  PaintColourBitmap(*b_, -1);
  PaintMaskBitmap(*b_);
  RememberDrawnPosition(*b_);
  DrawOnScreen(*b_);
  EXPECT_EQ(Arm(*b_), kBrightGreen);
  b_->CurLen[0] = static_cast<std::int16_t>(b_->FullLen[0] - 1);
  PaintColourBitmap(*b_, -1);
  MoveOnScreen(*b_);
  EXPECT_EQ(Arm(*b_), kDarkGreen);
  b_->CurLen[0] = b_->FullLen[0];
  PaintColourBitmap(*b_, -1);
  MoveOnScreen(*b_);
  EXPECT_EQ(Arm(*b_), kBrightGreen);
}

TEST_P(Render, AMoveErasesTheOldPicture) {
  ASSERT_TRUE(StepBiot(*b_));  // first paint
  ASSERT_TRUE(StepBiot(*b_));
  const int x = b_->PosX, y = b_->PosY;
  EXPECT_EQ(Arm(*b_), kBrightGreen);
  b_->VelX = 2.5f;
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(StepBiot(*b_));
  EXPECT_GT(b_->PosX, x + 5);
  EXPECT_EQ(At(x, y + 2), kBlack);
  EXPECT_EQ(Arm(*b_), kBrightGreen);
}

TEST_P(Render, AFlashShowsForTwoStepsThenTheOwnColoursReturn) {
  ASSERT_TRUE(StepBiot(*b_));
  ASSERT_TRUE(StepBiot(*b_));
  ASSERT_TRUE(StepBiot(*b_));
  EXPECT_EQ(Arm(*b_), kBrightGreen);
  b_->RedrawMode = 10;  // after a fight
  ASSERT_TRUE(StepBiot(*b_));
  EXPECT_EQ(Arm(*b_), kYellow);
  ASSERT_TRUE(StepBiot(*b_));
  EXPECT_EQ(Arm(*b_), kYellow);
  ASSERT_TRUE(StepBiot(*b_));
  EXPECT_EQ(Arm(*b_), kBrightGreen);
}

TEST_P(Render, RepaintingARegionDrawsOnlyTheBiotsInIt) {
  Biot* other = Place(SimpleGenes(1, 0, 7, kGreen), 250, 150);
  for (Biot* b : {b_, other}) {
    PaintColourBitmap(*b, -1);
    PaintMaskBitmap(*b);
    RememberDrawnPosition(*b);
  }
  RepaintBiots(env_.get(), dc_, RECT{120, 120, 60, 60});  // edges in either order
  EXPECT_EQ(Arm(*b_), kBrightGreen);
  EXPECT_EQ(Arm(*other), kBlack);
  EXPECT_EQ(env_->ScreenDC, dc_);
}

// The window thread repaints while the user has paused the simulation, maybe half-way through
// a blit: what that blit had selected into the simulation's memory DC, and the off-screen
// buffer it had filled, are as it left them when it goes on.
TEST_P(Render, ARepaintLeavesThePausedSimulationsDcsAlone) {
  PaintColourBitmap(*b_, -1);
  PaintMaskBitmap(*b_);
  RememberDrawnPosition(*b_);
  HDC buffer = GetOffscreen(env_.get(), 40, 40);
  ASSERT_NE(buffer, nullptr);
  PatBlt(buffer, 0, 0, 40, 40, WHITENESS);
  SelectObject(env_->MemoryDC, b_->MaskBitmap);  // where the paused blit stopped
  RepaintBiots(env_.get(), dc_, RECT{0, 0, 320, 240});
  EXPECT_EQ(Arm(*b_), kBrightGreen);
  EXPECT_EQ(GetCurrentObject(env_->MemoryDC, OBJ_BITMAP), b_->MaskBitmap);
  EXPECT_EQ(GetPixel(buffer, 5, 5), 0xFFFFFFu);
  SelectObject(env_->MemoryDC, env_->MemoryInitialBitmap);
}

INSTANTIATE_TEST_SUITE_P(DirectAndFlickerFree, Render, ::testing::Values(0, 1),
                         [](const auto& p) { return p.param ? "FlickerFree" : "Direct"; });

TEST_F(QuorWorld, FewerThanFourAliveDrawFlickerFree) {
  MakeWorld(640, 480, 3);
  env_->noFlicker = 0;
  env_->population = 3;
  env_->SlotsInUse = 3;
  LoadOrCreatePopulation(env_.get());
  RunFrame(env_.get());
  EXPECT_EQ(env_->FlickerFreeNow, 1);
}

}  // namespace
