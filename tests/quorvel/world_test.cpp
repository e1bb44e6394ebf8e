// Whole worlds: a seed reproduces a population and its run; properties hold over many frames.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "quor_world.h"
#include "settings.h"
#include "win/profile.h"

namespace {

// Fixture for whole-world tests: Run turns a seed into one hash of the finished world, and
// CheckBooks tests the limits each biot must keep between frames.
class World : public QuorWorld {
 protected:
  // Dropping the old env_ first lets one test call Run twice and compare the hashes without state
  // left from the first world. With 0 frames the hash covers the population as created.
  std::uint64_t Run(std::uint32_t seed, int population, int frames) {
    env_.reset();
    MakeWorld(640, 480, seed);
    env_->population = population;
    env_->SlotsInUse = population;
    LoadOrCreatePopulation(env_.get());
    for (int i = 0; i < frames; ++i) RunFrame(env_.get());
    return PopulationHash();
  }
  // An ASSERT that fails here only returns from this helper, so the caller has to wrap the call in
  // ASSERT_NO_FATAL_FAILURE to stop as well.
  void CheckBooks() {
    int living = 0;
    for (int i = 0; i < kBiotSlots; ++i) {
      const Biot* b = env_->Slots[i];
      if (!b) continue;
      ++living;
      // A biot in a slot at or past SlotsInUse fails, even though the loop looks through all
      // kBiotSlots.
      ASSERT_LT(i, env_->SlotsInUse);
      ASSERT_LE(b->Segments, kSegmentSlots);
      ASSERT_GE(b->Stage, b->genome.body.b[9]);
      ASSERT_LE(b->Stage, kMaxStage);
      // The limit of 3, and the nudges of up to five partners since the biot's own step.
      ASSERT_LE(std::fabs(b->VelX), 3.3f);
      ASSERT_LE(std::fabs(b->VelY), 3.3f);
      ASSERT_LE(std::fabs(b->Spin), 12.0f);
      ASSERT_GT(b->Theta, -360.0f);
      ASSERT_LT(b->Theta, 360.0f);
      for (int h = 0; h < kSegmentSlots; ++h) ASSERT_LE(b->CurLen[h], b->FullLen[h]);
      // Centres stay on the field (neighbours may push a body over the edge for a while).
      ASSERT_GE(b->PosX, env_->Left - 200);
      ASSERT_LE(b->PosX, env_->Right + 200);
      ASSERT_GE(b->PosY, env_->Top - 200);
      ASSERT_LE(b->PosY, env_->Bottom + 200);
    }
    // The Living counter must agree with the slots that are really filled.
    ASSERT_EQ(living, env_->Living);
  }
};

TEST_F(World, OneSeedGivesOnePopulation) {
  const std::uint64_t a = Run(4242, 20, 0);
  EXPECT_EQ(Run(4242, 20, 0), a);
  EXPECT_NE(Run(4243, 20, 0), a);
}

TEST_F(World, OneSeedGivesOneRun) {
  const std::uint64_t a = Run(7, 40, 600);
  EXPECT_EQ(Run(7, 40, 600), a);
}

// The worlds these seeds made when every contact was found by a scan of all slots: the contact
// grid finds the same contacts in the same order, so a run ends in the same world. A sparse
// world and a crowded one (bodies pushed over the field's edges).
TEST_F(World, SeededRunsEndInTheWorldsTheyAlwaysMade) {
  EXPECT_EQ(Run(2027, 60, 500), 0x63299dcbdb28fa10ull);
  EXPECT_EQ(Run(11, 500, 150), 0x14c0f7596d209c56ull);
}

TEST_F(World, PropertiesHoldOverManyFrames) {
  MakeWorld(640, 480, 31337);
  env_->population = 40;
  env_->SlotsInUse = 40;
  env_->oneColor = env_->twoColor = env_->threeColor = 1;
  LoadOrCreatePopulation(env_.get());
  int births = 0;
  for (int frame = 0; frame < 2000; ++frame) {
    const int before = env_->NextId;
    RunFrame(env_.get());
    // This counts frames in which NextId moved, not biots: a step from 50 to 53 adds 1.
    births += env_->NextId != before;
    ASSERT_NO_FATAL_FAILURE(CheckBooks()) << "frame " << frame;
  }
  EXPECT_GT(births, 0);
}

TEST_F(World, ThePreviewRunsFourSmallBiots) {
  MakeWorld(200, 150, 5);
  EXPECT_EQ(env_->Preview, 1);
  EXPECT_EQ(env_->GeneCount, 5);
  LoadOrCreatePopulation(env_.get());
  EXPECT_EQ(env_->Living, 4);
  for (int i = 0; i < 4; ++i) {
    for (int h = 40; h < kSegmentSlots; ++h) EXPECT_EQ(env_->Slots[i]->FullLen[h], 0);
  }
  for (int frame = 0; frame < 300; ++frame) RunFrame(env_.get());
}

TEST_F(World, ExtinctionStartsANewRandomPopulation) {
  MakeWorld(640, 480, 11);
  env_->population = 5;
  env_->SlotsInUse = 5;
  LoadOrCreatePopulation(env_.get());
  for (int i = 0; i < 5; ++i) env_->Slots[i]->Energy = -1000000;
  RunFrame(env_.get());
  EXPECT_EQ(env_->Living, 5);
}

// The settings file is outside input: every number at the ends of its type, or just past
// zero, gives a world that lives by its rules for a while without a wrong number (the sanitizer
// build checks every sum) and whose books stay right.
TEST_F(World, SettingsAtTheEndsOfTheirRangeKeepTheWorldSound) {
  const char* keys[] = {"population", "regenerationCost", "regenerationTime", "green",
                        "lifeSpan",   "friction",         "chance",           "asexual"};
  const int values[] = {INT_MIN, -1, 0, 1, INT_MAX};
  for (const char* key : keys) {
    for (int value : values) {
      SCOPED_TRACE(std::string(key) + "=" + std::to_string(value));
      std::filesystem::remove(driveC() / "WINDOWS" / "control.ini");
      WritePrivateProfileStringA(kIniSection, key, std::to_string(value).c_str(), kIniFile);
      env_.reset();
      MakeWorld(640, 480, 77);
      LoadSettings(env_.get());
      SetUpField(env_.get(), RECT{0, 0, 640, 480});  // as the saver: the field after the settings
      env_->oneColor = env_->twoColor = env_->threeColor = 1;
      LoadOrCreatePopulation(env_.get());
      // No biot to start with (a population of none) or none left: the extinction's pause and
      // a new population follow, which the other tests cover.
      for (int frame = 0; frame < 200 && env_->Living > 0; ++frame) {
        RunFrame(env_.get());
        ASSERT_NO_FATAL_FAILURE(CheckBooks()) << "frame " << frame;
      }
    }
  }
}

}  // namespace
