// Motion: segment intersection, walls, contacts, friction, thrusters and unfolding.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "quor_world.h"

namespace {

// Each segment is given as x1, y1, x2, y2. The expected point counts only where the two meet.
struct IntersectCase {
  const char* what;
  int a[4], b[4];
  bool meet;
  int x, y;
};

TEST(Intersect, Cases) {
  // Overlapping collinear segments report the near end of the overlap, such as x = 5 for 0 to 10
  // against 5 to 20. The last case meets at (1.5, 3.5), which rounds to (2, 4).
  const IntersectCase cases[] = {
      {"crossing diagonals", {0, 0, 10, 10}, {0, 10, 10, 0}, true, 5, 5},
      {"parallel apart", {0, 0, 10, 0}, {0, 5, 10, 5}, false, 0, 0},
      {"collinear overlapping", {0, 0, 10, 0}, {5, 0, 20, 0}, true, 5, 0},
      {"collinear apart", {0, 0, 10, 0}, {15, 0, 20, 0}, false, 0, 0},
      {"verticals on one line", {3, 0, 3, 10}, {3, 5, 3, 20}, true, 3, 5},
      {"verticals apart", {3, 0, 3, 10}, {4, 0, 4, 10}, false, 0, 0},
      {"vertical through horizontal", {5, -5, 5, 5}, {0, 0, 10, 0}, true, 5, 0},
      {"vertical short of horizontal", {5, 1, 5, 5}, {0, 0, 10, 0}, false, 0, 0},
      {"horizontal through vertical", {0, 0, 10, 0}, {5, -5, 5, 5}, true, 5, 0},
      {"touching at an end", {0, 0, 10, 0}, {10, 0, 10, 10}, true, 10, 0},
      {"lines meeting beyond both", {0, 0, 1, 1}, {5, 0, 4, 1}, false, 0, 0},
      {"steep crossing rounds", {0, 0, 3, 7}, {0, 7, 3, 0}, true, 2, 4},
  };
  for (const IntersectCase& c : cases) {
    LineRecord a, b;
    PrepareLine(a, c.a[0], c.a[1], c.a[2], c.a[3]);
    PrepareLine(b, c.b[0], c.b[1], c.b[2], c.b[3]);
    // Values that no case expects, so a point left unwritten cannot pass by chance.
    int x = -99, y = -99;
    EXPECT_EQ(Intersect(a, b, &x, &y), c.meet) << c.what;
    if (c.meet) {
      EXPECT_EQ(x, c.x) << c.what;
      EXPECT_EQ(y, c.y) << c.what;
    }
  }
}

class Motion : public QuorWorld {
 protected:
  void SetUp() override {
    QuorWorld::SetUp();
    MakeWorld();
  }
  // The position is held both as whole numbers and as fractions, and the box follows from it. The
  // three have to change together, or the next step would work from mixed places.
  static void MoveTo(Biot& b, int x, int y) {
    b.PosX = x;
    b.PosY = y;
    b.FracX = static_cast<float>(x);
    b.FracY = static_cast<float>(y);
    SetBox(b);
  }
};

// With one arm and angle 0 a gene (dx, dy) points along (dy, dx) / divisor.
TEST_F(Motion, TheTopWallReflectsWithoutSpin) {
  Biot* b = Place(SimpleGenes(1, -10, -4, kGreen), 100, 100);  // pointing up and a little left
  ASSERT_LT(b->MinY, -10);
  // MinY is relative to the position and negative here, so the body's top lands on row 1. A speed
  // of -2 then carries it over the wall in one step.
  MoveTo(*b, 100, 1 - b->MinY);
  b->VelY = -2;
  const int y = b->PosY;
  ASSERT_TRUE(StepBiot(*b));
  EXPECT_GT(b->VelY, 1.9f);
  EXPECT_FLOAT_EQ(b->Spin, 0);
  // The reflected speed already applies within the same step, moving the body two down instead of
  // two up.
  EXPECT_EQ(b->PosY, y + 2);
  EXPECT_GE(b->BoxTop, env_->Top);
}

// Unlike the top wall, this one turns part of the hit into spin; only its presence is checked, not
// its amount.
TEST_F(Motion, TheLeftWallTurnsAnOffCentreHitIntoSpin) {
  Biot* b = Place(SimpleGenes(1, -4, -7, kGreen), 100, 100);  // pointing left and a little up
  ASSERT_LT(b->MinX, -5);
  MoveTo(*b, 1 - b->MinX, 100);
  b->VelX = -2;
  ASSERT_TRUE(StepBiot(*b));
  EXPECT_GT(b->VelX, 0.0f);
  EXPECT_NE(b->Spin, 0.0f);
}

TEST_F(Motion, BiotsStayNearTheFieldBouncingForAWhile) {
  env_->friction = 0;
  Biot* b = Place(SimpleGenes(4, 6, 6, kGreen, 3), 320, 240);
  b->VelX = 3;
  b->VelY = -2.5f;
  for (int i = 0; i < 3000; ++i) {
    ASSERT_TRUE(StepBiot(*b)) << i;
    b->Energy = b->AdultEnergy;  // keep it fed
    ASSERT_GE(b->PosX, env_->Left) << i;
    ASSERT_LE(b->PosX, env_->Right) << i;
    ASSERT_GE(b->PosY, env_->Top) << i;
    ASSERT_LE(b->PosY, env_->Bottom) << i;
    // The speed starts at the limit of 3, so a bounce that added to it would show at once.
    ASSERT_LE(std::fabs(b->VelX), 3.0f);
    ASSERT_LE(std::fabs(b->Spin), 12.0f);
  }
}

TEST_F(Motion, WithoutFrictionABiotKeepsItsSpeed) {
  env_->friction = 0;
  Biot* b = Place(SimpleGenes(2, 5, 5, kGreen), 320, 240);
  b->VelX = 1.25f;
  b->VelY = -0.5f;
  b->Spin = 2;
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(StepBiot(*b));
  EXPECT_FLOAT_EQ(b->VelX, 1.25f);
  EXPECT_FLOAT_EQ(b->VelY, -0.5f);
  EXPECT_FLOAT_EQ(b->Spin, 2);
  // Twenty steps at 1.25 add up to 25 exactly.
  EXPECT_EQ(b->PosX, 320 + 25);
  // Friction takes its share every step.
  env_->friction = 0.02f;
  ASSERT_TRUE(StepBiot(*b));
  EXPECT_FLOAT_EQ(b->VelX, 1.25f * 0.98f);
}

// A horizontal arm (angle 90) through a vertical one (angle 0), both still and green.
class Touching : public Motion {
 protected:
  // The asserts fix the geometry the tests depend on: one arm runs left from (300, 200), the other
  // down from (295, 195), so they cross at (295, 200).
  void SetUp() override {
    Motion::SetUp();
    env_->friction = 0;
    Genome across = SimpleGenes(1, 0, 7, kGreen);
    across.body.angle = 90;
    a_ = Place(across, 300, 200);
    Genome upright = SimpleGenes(1, 0, 7, kGreen);
    b_ = Place(upright, 295, 195);
    ASSERT_EQ(a_->SegEnd[0].y, 0);
    ASSERT_LT(a_->SegEnd[0].x, -5);
    ASSERT_EQ(b_->SegEnd[0].x, 0);
    ASSERT_GT(b_->SegEnd[0].y, 5);
  }
  Biot* a_ = nullptr;
  Biot* b_ = nullptr;
};

// The count in the contact entry is 0 after the first step and 1 after the second, and nothing
// moves yet. The third step pushes both apart by 0.05 in opposite directions.
TEST_F(Touching, RestingBiotsAreNudgedApartFromTheThirdStepOfContactOn) {
  int x = 0, y = 0;
  EXPECT_EQ(SegmentContacts(*a_, *b_, 0, 0, &x, &y), 1);
  EXPECT_EQ(x, 295);
  EXPECT_EQ(y, 200);
  for (int step = 1; step <= 2; ++step) {
    ASSERT_TRUE(StepBiot(*a_));
    EXPECT_FLOAT_EQ(a_->VelX, 0) << step;
    EXPECT_EQ(a_->contacts[0].partner, b_->OwnId);
    EXPECT_EQ(a_->contacts[0].count, step - 1);
  }
  // Only a_ was stepped, yet the contact is entered on both sides.
  EXPECT_EQ(b_->contacts[0].partner, a_->OwnId);
  ASSERT_TRUE(StepBiot(*a_));
  EXPECT_FLOAT_EQ(a_->VelX, 0.05f);  // the other lies to the left
  EXPECT_FLOAT_EQ(b_->VelX, -0.05f);
  EXPECT_FLOAT_EQ(a_->VelY, 0.05f);
  EXPECT_GT(env_->Collisions, 0);
}

TEST_F(Touching, APartnerNotTouchedForAStepIsForgotten) {
  ASSERT_TRUE(StepBiot(*a_));
  ASSERT_EQ(a_->contacts[0].partner, b_->OwnId);
  // The box has to move with the position, since overlap is judged by it. At 395 the two no longer
  // touch, and one step without contact frees the entry.
  b_->PosX += 100;
  b_->BoxLeft += 100;
  b_->BoxRight += 100;
  ASSERT_TRUE(StepBiot(*a_));
  EXPECT_EQ(a_->contacts[0].partner, -1);
}

TEST_F(Touching, AFullContactTableGivesNoResponse) {
  // Invented partners fill every entry, so the real one finds no room. The contact is then not
  // answered, and the move from 300 to 301 is taken back.
  for (int s = 0; s < kContactSlots; ++s) a_->contacts[s] = {1000 + s, 0, 0};
  a_->VelX = 1;
  ASSERT_TRUE(StepBiot(*a_));
  EXPECT_EQ(a_->PosX, 300);  // kept its place of the previous step
}

TEST_F(Motion, ADamagedThrusterUsesItsTurnWithoutPushing) {
  env_->friction = 0;
  Genome g = SimpleGenes(1, 8, -5, kCyan);
  g.seg[0].period = 0;  // may fire every other step
  g.body.armMask[0] = 0xFF;
  Biot* whole = Place(g, 200, 200);
  Biot* damaged = Place(g, 400, 200);
  // One unit short of full length is enough to count as damaged.
  damaged->CurLen[0] = static_cast<std::int16_t>(damaged->FullLen[0] - 1);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(StepBiot(*whole));
    ASSERT_TRUE(StepBiot(*damaged));
  }
  EXPECT_NE(whole->VelX, 0.0f);
  EXPECT_FLOAT_EQ(damaged->VelX, 0);
  // Both reach the same turn, so the damaged thruster gives up its turn instead of holding back
  // the ones after it.
  EXPECT_EQ(damaged->ThrustIndex, whole->ThrustIndex);
  EXPECT_EQ(damaged->LastThrustAge, 2u);
}

// Starting with one ring of eight slots shown, each eighth step adds the next ring until all 80
// are out. Only changes are recorded, so the list holds each value once.
TEST_F(Motion, SegmentsUnfoldEightAtATimeEveryEighthStep) {
  Biot* b = Place(SimpleGenes(8, 4, 4, kGreen, 10), 320, 240);
  b->Segments = 8;
  std::vector<int> seen;
  for (int i = 1; i <= 80; ++i) {
    ASSERT_TRUE(StepBiot(*b));
    b->Energy = b->AdultEnergy;
    if (seen.empty() || seen.back() != b->Segments) seen.push_back(b->Segments);
  }
  EXPECT_EQ(seen, (std::vector<int>{8, 16, 24, 32, 40, 48, 56, 64, 72, 80}));
}

// Placement is random, so it is repeated while the field fills up. The drawn box must start out
// equal to the current one.
TEST_F(Motion, RandomPlacementKeepsTheBodyInsideTheField) {
  for (int n = 0; n < 40; ++n) {
    auto* b = new Biot(env_.get());
    ASSERT_EQ(AddBiot(env_.get(), b), 1);
    RandomizeBiot(*b);
    EXPECT_GE(b->BoxLeft, env_->Left);
    EXPECT_LE(b->BoxRight, env_->Right);
    EXPECT_GE(b->BoxTop, env_->Top);
    EXPECT_LE(b->BoxBottom, env_->Bottom);
    EXPECT_EQ(b->DrawnLeft, b->BoxLeft);
    EXPECT_NE(b->ColourBitmap, nullptr);
  }
}

TEST_F(Motion, ANewbornIsPlacedBesideItsParentWithoutOverlap) {
  env_->chance = 0;  // a mutated newborn may be larger than its parent and find no room
  Biot* parent = Place(SimpleGenes(4, 6, 6, kGreen, 2), 320, 240);
  parent->VelX = 1;
  parent->VelY = -1;
  parent->genome.body.b[4] = 1;  // sent off in its direction
  Biot child(env_.get());
  InheritFrom(child, *parent);
  ASSERT_EQ(PlaceBeside(child, *parent), 1);
  EXPECT_FALSE(BoxesOverlap(child, *parent));
  // Yields -1, 0 or 1 for each axis. A child set to the right at the parent's height leaves with
  // (1, 0), so its speed comes from where it was placed and not from the parent's own motion.
  const int dirX = (child.PosX > parent->PosX) - (child.PosX < parent->PosX);
  const int dirY = (child.PosY > parent->PosY) - (child.PosY < parent->PosY);
  EXPECT_FLOAT_EQ(child.VelX, static_cast<float>(dirX)) << child.PosX << " " << parent->PosX;
  EXPECT_FLOAT_EQ(child.VelY, static_cast<float>(dirY)) << child.PosY << " " << parent->PosY;
}

}  // namespace
