// Metabolism, fights, mating, colour reactions, regeneration, birth and life span.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "quor_world.h"

namespace {

// Places biots with simple hand-made genes in a new world, calls a single rule such as Fight,
// Damage, TryMate or LiveOneStep on them, and compares energy, lengths, colours and flags before
// and after. Tests set Energy, Age, Stage or the options in env_ just before the call, so that
// only the rule under test can decide the outcome. Segment arrays hold eight arms side by side:
// slot 0 is the first segment of arm 0, slot 8 its second, slot 9 the second of arm 1.
class Life : public QuorWorld {
 protected:
  void SetUp() override {
    QuorWorld::SetUp();
    MakeWorld();
  }
  Biot* Of(int colour, int x = 300, int y = 200, int arms = 2) {
    return Place(SimpleGenes(arms, 6, 6, colour, 2), x, y);
  }
};

TEST_F(Life, TwoGreenBiotsNeverFight) {
  Biot* a = Of(kGreen);
  Biot* b = Of(kGreen, 100, 100);
  const int ea = a->Energy, eb = b->Energy;
  EXPECT_FALSE(Fight(*a, 0, *b, 0));
  EXPECT_EQ(a->Energy, ea);
  EXPECT_EQ(b->Energy, eb);
  EXPECT_EQ(a->CurLen[0], a->FullLen[0]);
}

TEST_F(Life, RedOnRedCostsBothSides) {
  // The two stand far apart on purpose: Fight is told which segments meet and does not look at
  // positions.
  Biot* a = Of(kRed);
  Biot* b = Of(kRed, 100, 100);
  const int ea = a->Energy, eb = b->Energy;
  Fight(*a, 0, *b, 0);
  EXPECT_LT(a->Energy, ea);
  EXPECT_LT(b->Energy, eb);
  EXPECT_LT(a->CurLen[0], a->FullLen[0]);
  EXPECT_LT(b->CurLen[0], b->FullLen[0]);
  EXPECT_EQ(a->RedrawMode, 2);  // red flash
  EXPECT_EQ(b->RedrawMode, 2);
}

TEST_F(Life, RedBitingBlueCostsBothLengthButOnlyTheRedSideEnergy) {
  Biot* red = Of(kRed);
  Biot* blue = Of(kBlue, 100, 100);
  const int er = red->Energy, eb = blue->Energy;
  Fight(*red, 0, *blue, 0);
  EXPECT_LT(red->CurLen[0], red->FullLen[0]);
  EXPECT_LT(blue->CurLen[0], blue->FullLen[0]);
  EXPECT_LT(red->Energy, er);
  EXPECT_EQ(blue->Energy, eb);
  EXPECT_EQ(red->Regenerating, 1);
}

TEST_F(Life, RedBitingGreenGainsEnergy) {
  Biot* red = Of(kRed);
  Biot* green = Of(kGreen, 100, 100);
  const int er = red->Energy, eg = green->Energy;
  Fight(*red, 0, *green, 0);
  EXPECT_GT(red->Energy, er);
  EXPECT_LT(green->Energy, eg);
  EXPECT_EQ(red->CurLen[0], red->FullLen[0]);  // the biter loses no length
  EXPECT_EQ(green->RedrawMode, 10);            // yellow flash
}

TEST_F(Life, FamiliesFightOnlyWhenTheirGenesAllowIt) {
  Biot* a = Of(kRed, 300, 200, 4);
  Biot* b = Of(kRed, 100, 100, 4);
  // The same ParentId makes two biots siblings.
  b->ParentId = a->ParentId;  // siblings
  const int ea = a->Energy;
  Fight(*a, 0, *b, 0);
  EXPECT_EQ(a->Energy, ea);
  // The gene for fighting siblings is set on one side only, and that is enough.
  b->genome.body.b[3] = 1;
  // Each fight uses another arm, so that no segment shortened by an earlier one takes part.
  Fight(*a, 1, *b, 1);
  EXPECT_LT(a->Energy, ea);
  // The pair now counts as parent and child, so the sibling gene set above no longer lets them
  // fight. That takes gene 2, set on the parent below.
  b->ParentId = a->OwnId;  // a's child
  const int now = a->Energy;
  Fight(*a, 2, *b, 2);
  EXPECT_EQ(a->Energy, now);
  a->genome.body.b[2] = 1;
  Fight(*a, 3, *b, 3);
  EXPECT_LT(a->Energy, now);
}

TEST_F(Life, LosingASegmentLosesTheRestOfItsArm) {
  Biot* b = Place(SimpleGenes(2, 6, 6, kGreen, 4), 300, 200);
  const int total = b->TotalLength;
  // 1000 is far more than the segment's length, so it is lost whole.
  EXPECT_TRUE(Damage(*b, 8, 1000));
  // A lost segment keeps its full length as a negative number. The slots 8, 16 and 24 run outwards
  // along arm 0 from the segment that was hit.
  for (int h : {8, 16, 24}) EXPECT_EQ(b->CurLen[h], -b->FullLen[h]) << h;
  EXPECT_EQ(b->CurLen[0], b->FullLen[0]);
  EXPECT_EQ(b->CurLen[9], b->FullLen[9]);
  EXPECT_EQ(b->TotalLength, total - b->FullLen[8] - b->FullLen[16] - b->FullLen[24]);
  EXPECT_EQ(Reach(*b, 1, 1000), b->FullLen[1] + b->FullLen[9] + b->FullLen[17] + b->FullLen[25]);
}

TEST_F(Life, RegenerationRegrowsALostSegmentThroughZeroAndCostsEnergy) {
  env_->regenerationTime = 0;
  env_->regenerationCost = 10;
  Biot* b = Place(SimpleGenes(2, 6, 6, kGreen, 1), 300, 200);
  Damage(*b, 0, 1000);
  const int full = b->FullLen[0];
  ASSERT_EQ(b->CurLen[0], -full);
  b->Energy = b->Capacity;
  int steps = 0;
  while (b->CurLen[0] < full && steps < 1000) {
    const int before = b->Energy;
    LiveOneStep(*b);
    EXPECT_LE(b->Energy, before + b->GainSum);
    ++steps;
    // Refilled after each step, so that a lack of energy never holds up the regrowth.
    b->Energy = b->Capacity;
  }
  EXPECT_EQ(b->CurLen[0], full);
  // One unit a step from -full up to full: a segment of length 6 needs 12 steps.
  EXPECT_EQ(steps, 2 * full);
}

TEST_F(Life, RegenerationAtNoCostStillNeedsAQuarterOfTheCapacity) {
  env_->regenerationTime = 0;
  env_->regenerationCost = 0;
  Biot* b = Place(SimpleGenes(1, 6, 6, kGreen, 1), 300, 200);
  Damage(*b, 0, 2);
  b->Energy = b->Capacity / 4 - b->GainSum;  // at most a quarter after this step's balance
  LiveOneStep(*b);
  EXPECT_EQ(b->CurLen[0], b->FullLen[0] - 2);
  b->Energy = b->Capacity;
  LiveOneStep(*b);
  EXPECT_EQ(b->CurLen[0], b->FullLen[0] - 1);
}

TEST_F(Life, ImmortalBiotsNeverWither) {
  env_->lifeSpan = 0;
  Biot* b = Of(kGreen);
  b->Age = 1000000 - 1;
  // The life span is checked on every 16th step, so 32 ages in a row meet that check twice.
  for (int i = 0; i < 32; ++i) {
    ++b->Age;
    // Enough not to starve, and too little for a birth, which needs more than twice this.
    b->Energy = b->AdultEnergy;
    ASSERT_TRUE(LiveOneStep(*b)) << i;
  }
  EXPECT_EQ(b->Dying, 0);
  env_->lifeSpan = 9000;
  b->Age = 9007;  // past the span, on a 16th step
  LiveOneStep(*b);
  EXPECT_EQ(b->Dying, 1);
}

TEST_F(Life, AWitheringBiotShrinksAndDies) {
  Biot* b = Of(kGreen);
  b->Dying = 1;
  int steps = 0;
  while (StepBiot(*b)) {
    b->Energy = b->AdultEnergy;
    ASSERT_LT(++steps, 100);
  }
  // Two of 80 slots a step make 40 steps, and the 40th returns false, so the loop counts 39.
  EXPECT_EQ(steps, 39);  // 80 slots, two a step
}

TEST_F(Life, SexualOnlyBiotsThatNeverMatedNeverGiveBirth) {
  env_->asexual = 1;
  Biot* b = Of(kGreen);
  // Far above the limit for a birth, so only the missing mating can prevent it.
  b->Energy = 10 * b->AdultEnergy;
  b->Age = 15;
  LiveOneStep(*b);
  EXPECT_EQ(env_->Living, 1);
  b->Mated = 8;
  b->Energy = 10 * b->AdultEnergy;
  // 16 after the first age of 15, so that the step again falls on one that decides about births.
  b->Age = 31;
  LiveOneStep(*b);
  EXPECT_GT(env_->Living, 1);
  // A birth uses up the mating and brings the parent back to its adult energy.
  EXPECT_EQ(b->Mated, 0);
  EXPECT_EQ(b->Energy, b->AdultEnergy);
}

TEST_F(Life, AsexualBirthPlacesNewbornsBesideTheParent) {
  Genome g = SimpleGenes(2, 6, 6, kGreen, 2);
  g.body.b[5] = 2;  // three per birth
  Biot* b = Place(g, 300, 200);
  b->Energy = 3 * b->AdultEnergy;
  b->Age = 15;
  ASSERT_TRUE(LiveOneStep(*b));
  EXPECT_EQ(env_->Living, 4);
  // The parent holds slot 0, and the three newborns fill the next ones.
  for (int i = 1; i < 4; ++i) {
    ASSERT_NE(env_->Slots[i], nullptr);
    EXPECT_EQ(env_->Slots[i]->ParentId, b->OwnId);
    EXPECT_FALSE(BoxesOverlap(*env_->Slots[i], *b));
  }
}

TEST_F(Life, AWhiteSegmentMatesACompatibleAdult) {
  Biot* white = Of(kWhite);
  Biot* other = Of(kGreen, 100, 100);
  // A biot is adult when Stage has come down to gene 9. One above it, as for the young one below,
  // is not grown yet.
  other->Stage = other->genome.body.b[9];
  other->genome.body.b[10] = 15;  // codes 0 and 15 are neighbours on the ring
  TryMate(*white, *other, kWhite, kGreen);
  EXPECT_EQ(other->Mated, white->Segments);
  EXPECT_EQ(other->RedrawMode, 4);
  // The partner's whole genome is copied into the mated biot.
  EXPECT_EQ(0, std::memcmp(&other->MateGenome, &white->genome, sizeof(Genome)));
  Biot* far = Of(kGreen, 500, 100);
  far->Stage = far->genome.body.b[9];
  far->genome.body.b[10] = 7;
  TryMate(*white, *far, kWhite, kGreen);
  EXPECT_EQ(far->Mated, 0);
  Biot* young = Of(kGreen, 500, 300);
  young->Stage = young->genome.body.b[9] + 1;
  TryMate(*white, *young, kWhite, kGreen);
  EXPECT_EQ(young->Mated, 0);
}

TEST_F(Life, ColourReactionsFollowTheModeAndTheOptions) {
  Genome g = SimpleGenes(2, 6, 6, kGreen, 2);
  g.seg[0].colours[2] = kRed;
  g.seg[1].colours[2] = kBlue;
  g.body.b[1] = 1;
  Biot* b = Place(g, 300, 200);
  ColourReaction(*b, 0, 2);
  EXPECT_EQ(b->SegColour[0], kGreen);  // option off
  env_->oneColor = 1;
  ColourReaction(*b, 0, 2);
  EXPECT_EQ(b->SegColour[0], kRed);
  EXPECT_EQ(b->SegColour[1], kGreen);
  EXPECT_EQ(b->Slot[0], 2);
  // The hit segment is the only red one, so the red total equals its length.
  EXPECT_EQ(b->LengthByColour[kRed], b->CurLen[0]);
  b->genome.body.b[1] = 3;
  env_->threeColor = 1;
  ColourReaction(*b, 1, 2);
  // Mode 3 recolours both arms although only slot 1 was hit. Slots 0 and 1 take their colour from
  // seg[0], slots 8 and 9 from seg[1].
  EXPECT_EQ(b->SegColour[1], kRed);
  EXPECT_EQ(b->SegColour[8], kBlue);
  EXPECT_EQ(b->SegColour[9], kBlue);
}

TEST_F(Life, ACrowdedBalanceThatStaysNegativeKills) {
  Biot* b = Of(kGreen);
  env_->Crowding = 10;
  int steps = 0;
  while (LiveOneStep(*b)) ASSERT_LT(++steps, 100000);
  EXPECT_GT(steps, 0);
  // Death came from the energy alone: no segment lost any length.
  for (int h = 0; h < kSegmentSlots; ++h) EXPECT_EQ(b->CurLen[h], b->FullLen[h]);
}

// Each rule of a step decides on one side of its limit or the other: the energy left after
// the balance (death at 0, birth above twice the adult energy, growth above the threshold) and
// the life span (withering only past it).
TEST_F(Life, EachRuleOfAStepDecidesExactlyAtItsLimit) {
  struct Case {
    const char* rule;
    int above;  // energy after the balance, relative to the limit
    bool acts;
  };
  // clang-format off
  const Case cases[] = {
      {"death", 0, true}, {"death", 1, false}, {"birth", 0, false}, {"birth", 1, true},
      {"growth", 0, false}, {"growth", 1, true}, {"life span", 0, false}, {"life span", -1, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Each case gets a new world, so no biot or option carries over from the one before.
    env_.reset();
    MakeWorld();
    Biot* b = Of(kGreen);
    b->Regenerating = 0;
    // What one step adds to the energy. Starting at limit - balance + above leaves exactly limit +
    // above: with a balance of 6 and a limit of 0, starting at -5 ends at 1.
    const int balance = b->GainSum - b->TotalLength;
    const std::string rule = c.rule;
    bool acted = false;
    if (rule == "death") {
      // An age away from the 16th step, so that neither birth nor growth interferes.
      b->Age = 1;
      b->Energy = 0 - balance + c.above;
      acted = !LiveOneStep(*b);
    } else if (rule == "birth") {
      // With 2 a biot gives birth without having mated.
      env_->asexual = 2;
      b->Age = 15;
      b->Energy = 2 * b->AdultEnergy - balance + c.above;
      b->Stage = b->genome.body.b[9];  // an adult, so that only birth can change its energy
      LiveOneStep(*b);
      acted = b->Energy == b->AdultEnergy;  // a birth hands the parent's surplus to its young
    } else if (rule == "growth") {
      // One stage short of adult, so a single growth reaches gene 9.
      b->Stage = b->genome.body.b[9] + 1;
      b->GrowthThreshold = b->AdultEnergy;
      b->Age = 15;
      b->Energy = b->GrowthThreshold - balance + c.above;
      LiveOneStep(*b);
      acted = b->Stage == b->genome.body.b[9];
    } else {
      b->Age = 9007;
      // Here the offset moves the span and not the biot: 0 puts the age exactly on the span, and
      // -1 makes the span 9006, which 9007 has passed.
      env_->lifeSpan = 9007 + c.above;
      b->Energy = b->AdultEnergy;
      LiveOneStep(*b);
      acted = b->Dying == 1;
    }
    EXPECT_EQ(acted, c.acts) << c.rule << " at limit " << (c.above >= 0 ? "+" : "") << c.above;
  }
}

// Mating codes lie on a ring of 16: neighbours (a difference of 1, or 15 across the ends) mate.
TEST_F(Life, MatingCodesMatchOnlyTheirNeighboursOnTheRing) {
  Biot* white = Of(kWhite);
  white->genome.body.b[10] = 0;
  const struct {
    int code;
    bool mates;
  } cases[] = {{0, true}, {1, true}, {2, false}, {14, false}, {15, true}, {16 + 1, true}};
  // The partners stand in a column 60 apart, from 60 to 360, so that they keep clear of each
  // other.
  int y = 60;
  for (const auto& c : cases) {
    Biot* other = Of(kGreen, 500, y);
    y += 60;
    other->Stage = other->genome.body.b[9];
    // 17 counts as 1, since codes go round the ring of 16. Equal codes mate as well, as the case
    // of code 0 shows.
    other->genome.body.b[10] = static_cast<std::uint8_t>(c.code);
    TryMate(*white, *other, kWhite, kGreen);
    EXPECT_EQ(other->Mated > 0, c.mates) << "code " << c.code;
  }
}

}  // namespace
