// Quor30.scr end to end: the real program headless in a fresh root, ended as by a key press.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <vector>

#include "program.h"
#include "test_root.h"
#include "win/files.h"
#include "win/profile.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class Quor30Run : public FreshRoot {
 protected:
  void SetUp() override {
    FreshRoot::SetUp();
    Set("sound", "0");
  }
  static void Set(const char* key, const char* value) {
    WritePrivateProfileStringA("Screen Saver.Quorvel 3.0", key, value, "control.ini");
  }
  static int Get(const char* key) {
    return static_cast<int>(GetPrivateProfileIntA("Screen Saver.Quorvel 3.0", key, -999, "control.ini"));
  }
  // Runs the saver for a number of its frames, each one step of the simulation, seeded: the
  // same population on any machine. Returns its exit code.
  int Run(const std::string& args, int frames = 90) {
    return support::RunProgram(
               {.program = QUOR30_PROGRAM, .args = {args}, .folder = dir(), .env = env_, .runFrames = frames})
        .exitCode;
  }
  // The settings dialog, answered.
  int Configure(const std::string& answers) {
    return support::RunProgram(
               {.program = QUOR30_PROGRAM, .args = {"/c"}, .folder = dir(), .env = env_, .answers = answers})
        .exitCode;
  }
  std::map<std::string, std::string> env_ = support::Headless("800x600");
  Bytes Population() const {
    std::ifstream in(driveC() / "WINDOWS" / "SYSTEM" / "quor30.dat", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  static int I32(const Bytes& d, std::size_t at) {
    return static_cast<int>(d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (std::uint32_t(d[at + 3]) << 24));
  }
  static std::set<int> Ids(const Bytes& d) {
    std::set<int> ids;
    for (std::size_t at = 4; at + 534 <= d.size(); at += 534) ids.insert(I32(d, at + 510));
    return ids;
  }
};

TEST_F(Quor30Run, APopulationSavedAtTheEndIsLoadedByTheNextRun) {
  Set("population", "8");
  EXPECT_EQ(Run("/s"), 0);
  const Bytes first = Population();
  ASSERT_GE(first.size(), 4u + 534);
  const int count = I32(first, 0);
  EXPECT_EQ(first.size(), 4u + 534u * static_cast<unsigned>(count));
  EXPECT_GE(count, 1);

  Set("startNew", "0");
  EXPECT_EQ(Run("/s", 48), 0);
  const Bytes second = Population();
  int kept = 0;
  const std::set<int> before = Ids(first);
  for (int id : Ids(second)) kept += before.count(id) ? 1 : 0;
  EXPECT_GE(kept, 1) << "the second run did not start from the stored biots";
  EXPECT_EQ(Get("startNew"), 0);  // loading does not touch the settings file
}

// A pipe where the settings file should be is no settings file: the saver runs with its
// defaults instead of waiting for a writer, and leaves the pipe as it was.
TEST_F(Quor30Run, APipeAtTheSettingsFileRunsTheDefaults) {
  const auto ini = driveC() / "WINDOWS" / "control.ini";
  std::filesystem::remove(ini);
  ASSERT_EQ(mkfifo(ini.c_str(), 0600), 0);
  EXPECT_EQ(Run("/s", 30), 0);
  EXPECT_GE(Population().size(), 4u + 534u);
  EXPECT_TRUE(std::filesystem::is_fifo(ini));
}

TEST_F(Quor30Run, TheSavedSettingsAreUsedAndTheDialogWritesThemBack) {
  Set("population", "1");
  Set("chance", "-1");
  EXPECT_EQ(Run("/s", 30), 0);
  const Bytes saved = Population();
  ASSERT_GE(saved.size(), 4u);
  EXPECT_LE(I32(saved, 0), 3);  // one biot and perhaps its first young
  EXPECT_EQ(Configure("ok"), 0);
  EXPECT_EQ(Get("chance"), 0);  // 41 matches no entry: "None" was shown and stored
  EXPECT_EQ(Get("population"), 1);
  EXPECT_EQ(Get("friction"), 5);
  EXPECT_EQ(Get("lifeSpan"), 9000);
}

TEST_F(Quor30Run, TheLastFrameShowsBiots) {
  const auto picture = dir() / "frame.png";
  env_["SAVERS_CAPTURE"] = picture.string();
  EXPECT_EQ(Run("/s"), 0);
  QImage image(QString::fromStdString(picture.string()));
  ASSERT_FALSE(image.isNull());
  int lit = 0;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) lit += (image.pixel(x, y) & 0xFFFFFF) != 0;
  EXPECT_GT(lit, 50);
}

}  // namespace
