// Zoiklings: tastes, colours, the body, and the rules of the step.

#include <set>

#include "fnv1a.h"
#include "zoik_world.h"

namespace {

// ---- Tastes ----

struct TasteCase {
  int colourAllele;  // the body
  TColor pixel;
  int taste;
};

class TasteTest : public ZoikWorld, public ::testing::WithParamInterface<TasteCase> {};

TEST_P(TasteTest, TasteOfAPixel) {
  Zoik z;
  Shape(z, GetParam().colourAllele, false);
  EXPECT_EQ(z.Taste(GetParam().pixel), GetParam().taste);
}

INSTANTIATE_TEST_SUITE_P(Colours, TasteTest,
                         ::testing::Values(TasteCase{0, magenta, 255}, TasteCase{0, yellow, 255},
                                           TasteCase{0, cyan, -510}, TasteCase{0, red, 510}, TasteCase{0, black, 0},
                                           TasteCase{1, cyan, 255}, TasteCase{1, magenta, -510},
                                           TasteCase{2, magenta, 255}, TasteCase{2, yellow, -510},
                                           TasteCase{2, TColor(10, 20, 30), 30}),
                         [](const auto& p) {
                           const TColor& c = p.param.pixel;
                           return "Allele" + std::to_string(p.param.colourAllele) + "_" + std::to_string(c.Red()) +
                                  "_" + std::to_string(c.Green()) + "_" + std::to_string(c.Blue());
                         });

// A red Zoikling between a magenta pixel (right) and a cyan pixel (left), facing a red one:
// it likes the magenta, is repelled by the cyan, and treats the red one as its own colour.
TEST_F(ZoikWorld, RedLikesMagentaAvoidsCyanAndTreatsRedAsOwn) {
  for (unsigned seed = 1; seed <= 50; ++seed) {
    crt::srand(seed);
    Fill(black);
    Zoik z;
    Shape(z, 0, false);
    z.LikeLevel = 200;
    z.AvoidLevel = -200;
    Body(z, {TPoint(10, 12), TPoint(10, 11), TPoint(10, 10)});
    z.Dir = 0;  // up: left (9,10), right (11,10), ahead (10,9)
    dc().SetPixel(9, 10, cyan);
    dc().SetPixel(11, 10, magenta);
    dc().SetPixel(10, 9, red);
    const int before = z.Energy;
    ASSERT_EQ(z.Move(dc()), 0);
    // Only the magenta pixel attracts: right turn onto it, eating 255.
    EXPECT_EQ(z.Segments.x(), 11);
    EXPECT_EQ(z.Segments.y(), 10);
    EXPECT_EQ(z.Dir, 1);
    EXPECT_EQ(z.Energy, before + 255 - 10);
  }
}

// ---- Colours ----

TEST(ZoikColour, DominanceAndNeck) {
  const TColor body[3][3] = {{red, green, red}, {green, green, blue}, {red, blue, blue}};
  for (int a = 0; a < 3; ++a) {
    for (int b = 0; b < 3; ++b) {
      for (int male = 0; male < 2; ++male) {
        Zoik z;
        z.ColourAllele[0] = a;
        z.ColourAllele[1] = b;
        z.Male = male;
        z.ExpressColour();
        EXPECT_EQ(z.BodyColour, body[a][b]) << a << b;
        const TColor neck = !male ? (z.BodyColour == red     ? cyan
                                     : z.BodyColour == green ? magenta
                                                             : yellow)
                                  : z.BodyColour;
        EXPECT_EQ(z.NeckColour, neck) << a << b << male;
      }
    }
  }
}

// ---- The body ----

TEST_F(ZoikWorld, BodyShowsNeckBehindHeadAndLeavesBlackTrail) {
  Fill(TColor(1, 2, 3));
  Zoik z;
  Shape(z, 1, false);  // green body, magenta neck
  Body(z, {TPoint(5, 5), TPoint(6, 5), TPoint(7, 5)});
  EXPECT_EQ(z.Length(), 3);
  EXPECT_EQ(At(5, 5), green);
  EXPECT_EQ(At(6, 5), magenta);
  EXPECT_EQ(At(7, 5), green);
  EXPECT_EQ(z.Segments.NeckPix(), TPoint(6, 5));
  EXPECT_EQ(z.Segments.tailette()->p, TPoint(6, 5));
  z.Segments.deltail(dc());
  EXPECT_EQ(At(5, 5), black);
  EXPECT_EQ(z.Length(), 2);
  // The last segment is painted black but stays, so the body keeps a head.
  z.Segments.deltail(dc());
  z.Segments.deltail(dc());
  z.Segments.deltail(dc());
  EXPECT_EQ(z.Length(), 0);
  ASSERT_NE(z.Segments.head, nullptr);
  EXPECT_EQ(At(6, 5), black);
  EXPECT_EQ(At(7, 5), black);
}

// ---- Edges ----

// At the left edge heading left, a Zoikling senses its own colour ahead: it turns or stops,
// and no head ever leaves the screen.
TEST_F(ZoikWorld, LeftEdgeTurnsOrStops) {
  for (unsigned seed = 1; seed <= 200; ++seed) {
    crt::srand(seed);
    Fill(black);
    Zoik z;
    Shape(z, 0, false);
    Body(z, {TPoint(1, 10), TPoint(0, 10)});
    z.Dir = 3;
    ASSERT_EQ(z.Move(dc()), 0);
    EXPECT_GE(z.Segments.x(), 0);
    EXPECT_TRUE(z.Dir != 3 || z.Segments.x() == 0) << seed;
  }
}

// The turn rules let a head slip past the edge now and then (a later liked pixel can redraw
// the turn), so the property checked is energy and the counts, not the position.
TEST_F(ZoikWorld, RandomPopulationKeepsEnergyLimitsAndCountsAddUp) {
  ZoikList list;
  Fill(TColor(120, 60, 200));
  for (int i = 0; i < 8; ++i) list.add(dc());
  for (int step = 0; step < 20000 && !list.empty(); ++step) {
    StepCurrent(list, dc());
    if (Zoik* z = list.current()) {
      ASSERT_GE(z->Energy, 0);
      ASSERT_LT(z->Energy, 30000);
    }
  }
  int counted = 0;
  if (Zoik* start = list.current()) {
    Zoik* z = start;
    do {
      ++counted;
      z = z->next;
    } while (z != start);
  }
  EXPECT_EQ(counted, numZoiks);
  EXPECT_EQ(numZoiks, newZoiks - dedZoiks);
  EXPECT_LE(numDormant, numZoiks);
}

TEST_F(ZoikWorld, SameSeedSameWorld) {
  auto run = [this] {
    crt::srand(777);
    nID = 0;
    Fem = nullptr;
    Fill(TColor(90, 140, 60));
    ZoikList list;
    for (int i = 0; i < 6; ++i) list.add(dc());
    for (int step = 0; step < 5000 && !list.empty(); ++step) StepCurrent(list, dc());
    support::Fnv1a hash;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) hash.Add(static_cast<COLORREF>(At(x, y)));
    return hash.Value();
  };
  EXPECT_EQ(run(), run());
}

// ---- The female ----

TEST_F(ZoikWorld, ReadyFemaleStandsStillAndSparkles) {
  Fill(black);
  Zoik her;
  Shape(her, 2, false);  // blue body, yellow neck
  Body(her, {TPoint(5, 5), TPoint(6, 5), TPoint(7, 5), TPoint(8, 5), TPoint(9, 5)});
  her.Dir = 1;
  her.Energy = her.PeakEnergy = 25000;
  ASSERT_EQ(her.Move(dc()), 0);
  EXPECT_EQ(Fem, &her) << "a female above her mating level announces herself";
  const TPoint head(her.Segments.x(), her.Segments.y());
  const int length = her.Length();
  std::set<COLORREF> seen;
  for (int step = 0; step < 40; ++step) {
    ASSERT_EQ(her.Move(dc()), 0);
    ASSERT_EQ(Fem, &her);
    ASSERT_EQ(TPoint(her.Segments.x(), her.Segments.y()), head);
    ASSERT_EQ(her.Length(), length);
    for (Segment* s = her.Segments.head; s != her.Segments.tail; s = s->tailward) {
      const TColor c = At(s->p.x, s->p.y);
      ASSERT_TRUE(c == blue || c == yellow);
      seen.insert(c);
    }
  }
  EXPECT_EQ(seen.size(), 2u) << "she sparkles in both colours";
}

TEST_F(ZoikWorld, FemaleGivesUpWhenEnergyFallsBelowLevel) {
  Fill(black);
  Zoik her;
  Shape(her, 2, false);
  Body(her, {TPoint(5, 5), TPoint(6, 5)});
  her.Energy = her.MatingLevel - 101;
  Fem = &her;
  her.Move(dc());
  EXPECT_EQ(Fem, nullptr);
}

TEST_F(ZoikWorld, AnyDeathClearsFem) {
  Fill(black);
  Zoik her, him;
  Shape(her, 0, false);
  Shape(him, 1, true);
  Body(her, {TPoint(5, 5), TPoint(6, 5)});
  Body(him, {TPoint(20, 20), TPoint(21, 20)});
  Fem = &her;
  him.Energy = 5;
  EXPECT_EQ(him.Move(dc()), 1);
  EXPECT_EQ(Fem, nullptr);

  Fem = &her;
  him.Energy = 3000;
  him.Age = 49999;
  EXPECT_EQ(him.Move(dc()), 1);
  EXPECT_EQ(Fem, nullptr);
  EXPECT_EQ(oldZoiks, 1);
}

// A male drawn to the female senses the pixel leading away from her as his own colour, so
// he never steps away on that axis.
TEST_F(ZoikWorld, AttractedMaleNeverStepsAway) {
  for (unsigned seed = 1; seed <= 100; ++seed) {
    crt::srand(seed);
    Fill(black);
    Zoik her, him;
    Shape(her, 2, false);
    Shape(him, 1, true);
    Body(her, {TPoint(4, 10), TPoint(5, 10)});
    Body(him, {TPoint(14, 10), TPoint(15, 10)});
    him.Dir = 1;
    him.Energy = him.PeakEnergy = 25000;
    Fem = &her;
    him.Move(dc());
    EXPECT_LE(him.Segments.x(), 15) << seed;
  }
}

TEST_F(ZoikWorld, MatingMakesAChildAtHerTail) {
  Fill(black);
  ZoikList list;
  list.add();
  Zoik* her = list.current();
  list.add();
  Zoik* him = list.current();
  Shape(*her, 0, false);
  Shape(*him, 0, true);
  Body(*her, {TPoint(3, 5), TPoint(4, 5), TPoint(5, 5)});
  Body(*him, {TPoint(8, 5), TPoint(7, 5)});
  her->Energy = 25000;
  Fem = her;
  // He faces his own colour ahead and stops (r = -1) unless the draw lands in his turn band.
  him->Dir = 3;
  him->LeftTurnBound = 0;
  him->RightTurnBound = -1;
  him->Energy = him->PeakEnergy = 25000;
  dc().SetPixel(6, 5, red);
  ASSERT_EQ(list.current(), him);
  EXPECT_EQ(StepCurrent(list, dc()), 2);
  EXPECT_EQ(Fem, nullptr);
  EXPECT_EQ(her->Energy, 23000);
  EXPECT_EQ(numZoiks, 3);
  EXPECT_EQ(newZoiks, 1);
  Zoik* child = her->prev;  // appended last
  EXPECT_EQ(child->Energy, 1500);
  EXPECT_EQ(child->Segments.tail->p, TPoint(3, 5));
  EXPECT_EQ(child->Segments.head->p, TPoint(4, 5));
}

// ---- Breeding ----

// The avoid allele a child shows is replaced when its like level is at or below it: by the
// mother's, or by the father's when the mother's is the one it has. Replaying the draws tells
// which parent the child took it from first.
TEST_F(ZoikWorld, BredChildWithLikeAtAvoidTakesTheOtherAvoidAllele) {
  Fill(black);
  Zoik mother, father;
  Shape(mother, 0, false);
  Shape(father, 0, true);
  Body(mother, {TPoint(3, 5), TPoint(4, 5)});
  Body(father, {TPoint(3, 9), TPoint(4, 9)});
  mother.LikeAllele[0] = mother.LikeAllele[1] = father.LikeAllele[0] = father.LikeAllele[1] = -500;
  mother.AvoidAllele[0] = mother.AvoidAllele[1] = 100;
  father.AvoidAllele[0] = father.AvoidAllele[1] = 200;
  std::set<int> outcomes;
  for (unsigned seed = 1; seed <= 60; ++seed) {
    crt::srand(seed);
    // Draws: direction, two sex alleles, two colour alleles, two turn pairs, two like
    // alleles, then the two avoid alleles (0 takes the father's).
    random(4);
    const int sex0 = mother.SexAllele[random(2) == 0 ? 1 : 0];
    const int sex1 = father.SexAllele[random(2) == 0 ? 1 : 0];
    for (int i = 0; i < 6; ++i) random(2);
    const int avoid0 = random(2) == 0 ? 200 : 100;
    const int avoid1 = random(2) == 0 ? 200 : 100;
    const bool male = sex0 != sex1;
    const int first = male ? avoid1 : avoid0;

    crt::srand(seed);
    Zoik child(dc(), &mother, &father);
    ASSERT_EQ(child.Male, male ? 1 : 0);
    EXPECT_EQ(child.AvoidLevel, first == 100 ? 200 : 100) << seed;
    EXPECT_EQ(child.AvoidAllele[male ? 1 : 0], child.AvoidLevel);
    EXPECT_LE(child.LikeLevel, child.AvoidLevel) << "the replacement need not be better";
    outcomes.insert(child.AvoidLevel);
  }
  EXPECT_EQ(outcomes.size(), 2u);
}

// ---- Dormancy ----

TEST_F(ZoikWorld, StarvingZoiklingFallsDormantAndStops) {
  Fill(black);
  Zoik her;
  Shape(her, 0, false);
  Body(her, {TPoint(5, 5), TPoint(6, 5)});
  // A waiting female whose next hungry step makes the drop from her peak.
  her.Energy = her.MatingLevel - 50;
  her.PeakEnergy = her.Energy + her.DormancyDrop;
  her.DormancyLevel = her.Energy + 100;
  Fem = &her;
  her.Move(dc());
  EXPECT_EQ(her.Dormant, 1);
  EXPECT_EQ(numDormant, 1);
  EXPECT_EQ(Fem, nullptr) << "a dormant female waits for nobody";
  const TPoint head(her.Segments.x(), her.Segments.y());
  EXPECT_EQ(her.Move(dc()), 0);
  EXPECT_EQ(TPoint(her.Segments.x(), her.Segments.y()), head);
}

TEST_F(ZoikWorld, LengthFollowsEnergy) {
  Fill(TColor(255, 0, 255));  // magenta: 255 a step for a red Zoikling
  Zoik z;
  Shape(z, 0, false);
  z.LikeLevel = 0;
  Body(z, {TPoint(20, 15), TPoint(21, 15)});
  z.Energy = z.PeakEnergy = 2500;
  for (int i = 0; i < 10; ++i) {
    z.Move(dc());
    EXPECT_LE(z.Length(), z.Energy / 1000 + 1);
  }
  EXPECT_GT(z.Length(), 2);
}

}  // namespace
