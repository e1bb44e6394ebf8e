// Bodies built from genes: rings, arms, mirror symmetry, growth stages, thrusters; new biots from
// random genes and from a parent.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "quor_world.h"

namespace {

// Gives each test a fresh world and a way to build one body from genes alone. The world must exist
// before Built runs, since the biot is constructed with it.
class Body : public QuorWorld {
 protected:
  void SetUp() override {
    QuorWorld::SetUp();
    MakeWorld();
  }
  // Copies the genes, so later edits of g need another call. That call destroys the previous biot,
  // and references from earlier calls dangle.
  Biot& Built(const Genome& g, int stage = 1) {
    biot_ = std::make_unique<Biot>(env_.get());
    biot_->genome = g;
    BuildBody(*biot_, stage);
    return *biot_;
  }
  std::unique_ptr<Biot> biot_;
};

// Slots are numbered 8 x ring + arm: ring 1 owns slots 8 to 15, and slot 16 is the first arm of
// ring 2. With ring 1 missing, slot 16 has to start where slot 0 ends.
TEST_F(Body, AMissingRingIsEmptyAndTheNextStartsAtTheLastExistingOne) {
  Genome g = SimpleGenes(1, 6, 3, kGreen, 3);
  g.seg[1].flags = 0xFE;  // bit 0 clear
  Biot& b = Built(g);
  for (int h = 8; h < 16; ++h) EXPECT_EQ(b.FullLen[h], 0) << h;
  EXPECT_EQ(b.SegStart[0].x, 0);
  EXPECT_EQ(b.SegStart[16].x, b.SegEnd[0].x);
  EXPECT_EQ(b.SegStart[16].y, b.SegEnd[0].y);
  EXPECT_GT(b.FullLen[16], 0);
  // Arms beyond the arm count are empty too.
  EXPECT_EQ(b.FullLen[1], 0);
}

// Body gene 7 switches between mirroring and turning. Mirroring keeps x and negates y, in the
// inner and the outer ring alike.
TEST_F(Body, TheSecondOfTwoMirroredArmsIsTheMirrorImageOfTheFirst) {
  Genome g = SimpleGenes(2, 7, 4, kGreen, 2);
  g.body.b[7] = 1;
  Biot& b = Built(g);
  for (int ring = 0; ring < 2; ++ring) {
    const int h = 8 * ring;
    EXPECT_EQ(b.SegEnd[h + 1].x, b.SegEnd[h].x) << ring;
    EXPECT_EQ(b.SegEnd[h + 1].y, -b.SegEnd[h].y) << ring;
    // With y at 0 the mirrored and the unmirrored end would coincide and the check above would
    // prove nothing.
    EXPECT_NE(b.SegEnd[h].y, 0);
  }
  // Without the mirror bit the second arm is turned by half a circle.
  g.body.b[7] = 0;
  Biot& turned = Built(g);
  EXPECT_EQ(turned.SegEnd[1].x, -turned.SegEnd[0].x);
  EXPECT_EQ(turned.SegEnd[1].y, -turned.SegEnd[0].y);
}

// The same biot is rebuilt in place at both stages, and the sizes returned are compared: 5.47 /
// 0.7 is about 7.81.
TEST_F(Body, StageTwentyIsAboutSevenPointEightTimesSmallerThanStageOne) {
  Genome g = SimpleGenes(8, 10, 10, kGreen, 10);
  Biot& b = Built(g);
  const double big = BuildBody(b, 1);
  const double small = BuildBody(b, 20);
  EXPECT_NEAR(big / small, 5.47 / 0.7, 0.05);
}

TEST_F(Body, ACyanSegmentOfTheFirstRingPushesStraightBackWithoutSpin) {
  Genome g = SimpleGenes(1, 8, -5, kCyan);
  g.body.armMask[0] = 0x0F;
  Biot& b = Built(g);
  ASSERT_EQ(b.ThrustCount, 1);
  const ThrustRecord& t = b.Thrusters[0];
  EXPECT_EQ(t.segment, 0);
  // The first segment starts at the body's origin, so its push is its end point negated. A line
  // through the centre has no lever and gives no spin.
  EXPECT_DOUBLE_EQ(t.pushX, -b.SegEnd[0].x);
  EXPECT_DOUBLE_EQ(t.pushY, -b.SegEnd[0].y);
  EXPECT_DOUBLE_EQ(t.pushSpin, 0);
  EXPECT_EQ(t.period, 4);  // ring period 3, plus one
  EXPECT_GT(b.ThrustTotal, 0);
}

// Slot 8 is ring 1 of the only arm. Its bend makes the line of the push miss the centre, hence the
// spin.
TEST_F(Body, AnOuterCyanSegmentPushesAlongTheArmAndTurns) {
  Genome g = SimpleGenes(1, 8, 0, kGreen, 2);
  g.seg[1].dx = 8;
  g.seg[1].dy = 8;  // at an angle to the first ring
  for (auto& c : g.seg[1].colours) c = kCyan;
  Biot& b = Built(g);
  ASSERT_EQ(b.ThrustCount, 1);
  EXPECT_EQ(b.Thrusters[0].segment, 8);
  EXPECT_NE(b.Thrusters[0].pushSpin, 0);
}

// The record holds the gene plus one within eight bits: 255 + 1 = 256 becomes 0.
TEST_F(Body, PeriodTwoHundredFiftyFiveMakesARecordOfPeriodZero) {
  Genome g = SimpleGenes(1, 8, -5, kCyan);
  g.seg[0].period = 255;
  EXPECT_EQ(Built(g).Thrusters[0].period, 0);
}

TEST_F(Body, MassAndTotalsFollowTheColours) {
  Genome g = SimpleGenes(4, 6, 6, kBlue, 2);
  Biot& b = Built(g);
  // Four arms with two rings make eight segments of equal length, and blue weighs 2 per unit of
  // length.
  EXPECT_EQ(b.LengthByColour[kBlue], 8 * b.FullLen[0]);
  EXPECT_DOUBLE_EQ(b.Mass, 2.0 * b.LengthByColour[kBlue]);
  EXPECT_EQ(b.GainSum, 0);
  Biot& green = Built(SimpleGenes(4, 6, 6, kGreen, 2));
  EXPECT_GT(green.GainSum, 0);
}

TEST_F(Body, WhiteGenesBuildGreenSegmentsInAsexualOnlyMode) {
  Genome g = SimpleGenes(2, 6, 6, kWhite);
  EXPECT_EQ(Built(g).SegColour[0], kWhite);
  // The colour is settled while the body is built, so the option needs a rebuild to show; the gene
  // itself stays white.
  env_->asexual = 2;
  EXPECT_EQ(Built(g).SegColour[0], kGreen);
}

// A chance of 0 switches mutation off, which keeps the genomes identical and the figures below
// exact.
TEST_F(Body, ANewbornTakesItsShareOfTheParentsAdultEnergyAndStartsSmaller) {
  env_->chance = 0;
  Genome g = SimpleGenes(3, 6, 6, kGreen, 4);
  g.body.b[5] = 1;  // two offspring per birth
  g.body.b[9] = 2;
  Biot* parent = Place(g, 300, 200);
  EXPECT_EQ(parent->Stage, 3);  // a fresh biot starts one stage before adult
  Biot child(env_.get());
  InheritFrom(child, *parent);
  EXPECT_EQ(child.Energy, parent->AdultEnergy / 2);
  // The energy is half the adult's, so 2 x adult / energy is 4; less one that is 3, added to the
  // adult stage 2 for a stage of 5. The higher stage is also why the newborn is smaller than its
  // parent at stage 3.
  EXPECT_EQ(child.Stage, 2 + 3);  // b9 + 2 x adult / energy - 1
  EXPECT_EQ(child.GrowthThreshold, 2 * child.AdultEnergy / 4);
  EXPECT_EQ(child.ParentId, parent->OwnId);
  EXPECT_NE(child.OwnId, parent->OwnId);
  EXPECT_EQ(0, std::memcmp(&child.genome, &parent->genome, sizeof(Genome)));  // no mutation at chance 0
  EXPECT_LT(child.TotalLength, parent->TotalLength);
}

// The genomes differ in dx, 6 against -4, so each inherited ring shows its origin. Ten children
// with ten rings give 100 rings, and the wide limits only demand a real mixture of both.
TEST_F(Body, AMatedParentPassesRingsOfBothGenomes) {
  env_->chance = 0;
  Biot* parent = Place(SimpleGenes(2, 6, 6, kGreen, 10), 300, 200);
  parent->MateGenome = SimpleGenes(2, -4, 9, kRed, 10);
  parent->Mated = 16;
  int fromMate = 0;
  for (int n = 0; n < 10; ++n) {
    Biot child(env_.get());
    InheritFrom(child, *parent);
    for (const SegmentGene& s : child.genome.seg) fromMate += s.dx == -4;
  }
  EXPECT_GT(fromMate, 20);
  EXPECT_LT(fromMate, 80);
}

// Contact entries use -1 for "no partner", so no biot may carry it: after -2 comes 0. Past the
// largest int the counter goes on at the lowest one.
TEST_F(Body, IdentitiesSkipMinusOne) {
  env_->NextId = -3;
  EXPECT_EQ(NextIdentity(env_.get()), -2);
  EXPECT_EQ(NextIdentity(env_.get()), 0);
  env_->NextId = 0x7fffffff;
  EXPECT_EQ(NextIdentity(env_.get()), static_cast<int>(0x80000000u));
}

TEST_F(Body, DrawnGenesStayInsideTheirRanges) {
  for (int n = 0; n < 300; ++n) {
    SegmentGene s{};
    RandomizeSegmentGene(s);
    EXPECT_GE(std::abs(s.dx), 2);
    EXPECT_LE(std::abs(s.dx), 10);
    EXPECT_GE(std::abs(s.dy), 2);
    EXPECT_LE(std::abs(s.dy), 10);
    for (auto c : s.colours) EXPECT_LE(c, 4);
    BodyGenes g{};
    RandomizeBodyGenes(g);
    EXPECT_GE(g.b[9], 1);
    EXPECT_LE(g.b[9], 6);
    EXPECT_GE(g.angle, 0);
    EXPECT_LT(g.angle, 360);
    // Mutation has to respect the same limits for colours and for body gene 9 as the first draw;
    // the arm offsets are not checked again here.
    MutateSegmentGene(s, 1024);
    for (auto c : s.colours) EXPECT_LE(c, 4);
    MutateBodyGenes(g, 1024);
    EXPECT_GE(g.b[9], 1);
    EXPECT_LE(g.b[9], 6);
  }
}

}  // namespace
