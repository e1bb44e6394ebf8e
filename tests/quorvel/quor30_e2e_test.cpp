// Quor30.scr end to end: the real program headless in a fresh root, ended as by a key press.

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "layer/process.h"
#include "test_root.h"
#include "win/files.h"
#include "win/process.h"
#include "win/profile.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class Quor30Run : public FreshRoot {
 protected:
  void SetUp() override {
    FreshRoot::SetUp();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("SAVERS_SCREEN", "800x600", 1);
    setenv("SAVERS_SEED", "4242", 1);
    unsetenv("SAVERS_CAPTURE");
    Set("sound", "0");
  }
  void TearDown() override {
    for (const char* v : {"SAVERS_SCREEN", "SAVERS_RUN_MS", "SAVERS_SEED", "SAVERS_CAPTURE", "SAVERS_ANSWERS"})
      unsetenv(v);
    FreshRoot::TearDown();
  }
  static void Set(const char* key, const char* value) {
    WritePrivateProfileStringA("Screen Saver.Quorvel 3.0", key, value, "control.ini");
  }
  static int Get(const char* key) {
    return static_cast<int>(GetPrivateProfileIntA("Screen Saver.Quorvel 3.0", key, -999, "control.ini"));
  }
  DWORD Run(const std::string& args, int runMs = 1500) {
    setenv("SAVERS_RUN_MS", std::to_string(runMs).c_str(), 1);
    std::string line = layer::QuoteArgument(QUOR30_PROGRAM) + " " + args;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    EXPECT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, dir().c_str(), &si, &pi));
    if (WaitForSingleObject(pi.hProcess, 120000) != WAIT_OBJECT_0) {
      ADD_FAILURE() << "Quor30 did not end";
      TerminateProcess(pi.hProcess, 99);
      WaitForSingleObject(pi.hProcess, 10000);
    }
    DWORD code = 999;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return code;
  }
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
  EXPECT_EQ(Run("/s"), 0u);
  const Bytes first = Population();
  ASSERT_GE(first.size(), 4u + 534);
  const int count = I32(first, 0);
  EXPECT_EQ(first.size(), 4u + 534u * static_cast<unsigned>(count));
  EXPECT_GE(count, 1);

  Set("startNew", "0");
  EXPECT_EQ(Run("/s", 800), 0u);
  const Bytes second = Population();
  int kept = 0;
  const std::set<int> before = Ids(first);
  for (int id : Ids(second)) kept += before.count(id) ? 1 : 0;
  EXPECT_GE(kept, 1) << "the second run did not start from the stored biots";
  EXPECT_EQ(Get("startNew"), 0);  // loading does not touch the settings file
}

TEST_F(Quor30Run, TheSavedSettingsAreUsedAndTheDialogWritesThemBack) {
  Set("population", "1");
  Set("chance", "-1");
  EXPECT_EQ(Run("/s", 500), 0u);
  const Bytes saved = Population();
  ASSERT_GE(saved.size(), 4u);
  EXPECT_LE(I32(saved, 0), 3);  // one biot and perhaps its first young
  setenv("SAVERS_ANSWERS", "ok", 1);
  EXPECT_EQ(Run("/c", 5000), 0u);
  EXPECT_EQ(Get("chance"), 0);  // 41 matches no entry: "None" was shown and stored
  EXPECT_EQ(Get("population"), 1);
  EXPECT_EQ(Get("friction"), 5);
  EXPECT_EQ(Get("lifeSpan"), 9000);
}

TEST_F(Quor30Run, TheLastFrameShowsBiots) {
  const auto picture = dir() / "frame.png";
  setenv("SAVERS_CAPTURE", picture.c_str(), 1);
  EXPECT_EQ(Run("/s", 1500), 0u);
  QImage image(QString::fromStdString(picture.string()));
  ASSERT_FALSE(image.isNull());
  int lit = 0;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) lit += (image.pixel(x, y) & 0xFFFFFF) != 0;
  EXPECT_GT(lit, 50);
}

}  // namespace
