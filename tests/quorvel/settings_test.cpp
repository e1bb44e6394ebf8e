// Settings in "control.ini": defaults, checks after reading, and writing them back.

#include "settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "quor_world.h"
#include "read_file.h"
#include "win/profile.h"

namespace {

// Set changes only the file, so a test must call LoadSettings before env_ shows the value. Ini
// reads the file's text from the disk, so that the saving test sees what was written and not only
// how it loads.
class Settings : public QuorWorld {
 protected:
  // The base's set-up runs first, so a test starts with this new Environment, whatever the base
  // left in env_.
  void SetUp() override {
    QuorWorld::SetUp();
    env_ = std::make_unique<Environment>(nullptr);
  }
  void Set(const char* key, const char* value) { WritePrivateProfileStringA(kIniSection, key, value, kIniFile); }
  std::string Ini() const { return support::ReadText(driveC() / "WINDOWS" / "control.ini"); }
};

// With no keys to read, the built-in values must stay; a friction of 0.005 is a 5 in the file's
// thousandths.
TEST_F(Settings, NoFileKeepsTheDefaults) {
  LoadSettings(env_.get());
  EXPECT_EQ(env_->sound, 1);
  EXPECT_EQ(env_->mouse, 1);
  EXPECT_EQ(env_->asexual, 3);
  EXPECT_EQ(env_->chance, 15);
  EXPECT_EQ(env_->population, 20);
  EXPECT_EQ(env_->lifeSpan, 9000);
  EXPECT_EQ(env_->startNew, 1);
  EXPECT_EQ(env_->regenerationCost, 200);
  EXPECT_EQ(env_->regenerationTime, 7);
  EXPECT_EQ(env_->green, 4);
  EXPECT_FLOAT_EQ(env_->friction, 0.005f);
}

TEST_F(Settings, ChecksAfterReading) {
  struct Case {
    const char* key;
    const char* value;
    std::atomic<int> Environment::*field;
    int expected;
  };
  // Each limit from both sides.
  const Case cases[] = {
      {"sound", "7", &Environment::sound, 1},          {"sound", "0", &Environment::sound, 0},
      {"noFlicker", "-2", &Environment::noFlicker, 1}, {"asexual", "0", &Environment::asexual, 3},
      {"asexual", "1", &Environment::asexual, 1},      {"asexual", "3", &Environment::asexual, 3},
      {"asexual", "4", &Environment::asexual, 3},      {"asexual", "2", &Environment::asexual, 2},
      {"chance", "-1", &Environment::chance, 41},      {"chance", "0", &Environment::chance, 0},
      {"chance", "90", &Environment::chance, 90},      {"startNew", "2", &Environment::startNew, 1},
      {"startNew", "-1", &Environment::startNew, 1},   {"startNew", "0", &Environment::startNew, 0},
      {"startNew", "1", &Environment::startNew, 1},    {"population", "0", &Environment::population, 0},
      {"green", "100", &Environment::green, 100},      {"green", "1000", &Environment::green, 1000},
      {"green", "1001", &Environment::green, 1000},    {"green", "-1000", &Environment::green, -1000},
      {"green", "-1001", &Environment::green, -1000},  {"lifeSpan", "0", &Environment::lifeSpan, 0},
  };
  // All rows share one Environment and one file, and each sets its own key anew. A value out of
  // range need not give the default: chance=-1 gives 41, though the default is 15, while asexual=4
  // gives the default 3 and green=1001 stops at the limit of 1000.
  for (const Case& c : cases) {
    Set(c.key, c.value);
    LoadSettings(env_.get());
    EXPECT_EQ(env_.get()->*c.field, c.expected) << c.key << "=" << c.value;
  }
  // Green must reach the gain table as well as its own field; the last green row set -1000, so
  // this load has a change to carry over.
  Set("green", "100");
  LoadSettings(env_.get());
  EXPECT_EQ(env_->GainTable[kGreen], 100);
  // Friction in thousandths, from none to all of a velocity a step.
  for (const auto& [text, friction] :
       {std::pair{"7", 0.007f}, {"0", 0.0f}, {"-1", 0.0f}, {"1000", 1.0f}, {"1001", 1.0f}}) {
    Set("friction", text);
    LoadSettings(env_.get());
    EXPECT_FLOAT_EQ(env_->friction, friction) << "friction=" << text;
  }
}

TEST_F(Settings, SavingWritesEveryKeyInOrder) {
  // These three differ from their defaults, so a save that wrote the defaults would fail. The
  // friction of 0.02 is saved as 20 thousandths.
  env_->chance = 60;
  env_->friction = 0.02f;
  env_->sound = 0;
  SaveSettings(env_.get());
  const std::string ini = Ini();
  const char* order[] = {"sound=0",
                         "asexual=3",
                         "mouse=1",
                         "oneColor=0",
                         "twoColor=0",
                         "threeColor=0",
                         "siblingsAttack=1",
                         "parentAttack=1",
                         "noFlicker=0",
                         "chance=60",
                         "population=20",
                         "regenerationCost=200",
                         "regenerationTime=7",
                         "green=4",
                         "lifeSpan=9000",
                         "startNew=1",
                         "friction=20"};
  std::size_t at = ini.find("[Screen Saver.Quorvel 3.0]");
  ASSERT_NE(at, std::string::npos) << ini;
  // Each search starts at the last match, so a key written too early is not found. The ASSERT
  // stops the test before npos becomes the next start.
  for (const char* line : order) {
    const std::size_t next = ini.find(line, at);
    ASSERT_NE(next, std::string::npos) << line << "\n" << ini;
    at = next;
  }
  // A second Environment starts from the defaults, 15 and 0.005, so 60 and 0.02 must have come
  // through the file.
  auto other = std::make_unique<Environment>(nullptr);
  LoadSettings(other.get());
  EXPECT_EQ(other->chance, 60);
  EXPECT_FLOAT_EQ(other->friction, 0.02f);
}

}  // namespace
