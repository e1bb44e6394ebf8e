// The saver's AutoRun with SoundLink as the analyser: the saver starts it with "/PPLAY", and
// closes it at its end by WM_CLOSE to the window of class "QwAurvoxClassName".

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "oruma_fixture.h"
#include "program.h"
#include "settings_store.h"
#include "wait.h"
#include "win/thread.h"
#include "xvfb.h"

namespace {

namespace fs = std::filesystem;

// The id of a running process whose command line is `program` followed by `argument`.
std::optional<int> FindProcess(const std::string& program, const std::string& argument) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (support::ReadText(entry.path() / "cmdline") == program + '\0' + argument + '\0') return std::stoi(name);
  }
  return std::nullopt;
}

// False once the process has ended (gone, or a zombie nobody reaped).
bool Alive(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  const auto close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

using support::WaitUntil;

class SoundLinkAutoRun : public OrumaTest {
 protected:
  void SetUp() override {
    OrumaTest::SetUp();
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    SoundBlock = OpenSoundLink();
    ASSERT_NE(SoundBlock, nullptr);
  }
  void TearDown() override {
    if (analyser_ && Alive(*analyser_)) kill(*analyser_, SIGKILL);
    CloseSoundLink(SoundBlock);
    SoundBlock = nullptr;
    OrumaTest::TearDown();
  }
  // SoundLink registered as the analyser, and the saver's current state, with AutoRun on and
  // the Star module, saved as the active set.
  static void SaveAutoRunSet(const char* name) {
    ASSERT_EQ(support::RunProgram({.program = SOUNDLINK_PROGRAM, .args = {"/install"}}).exitCode, 0);
    ModuleActive[ModuleStar] = 1;
    AutoRun = 1;
    ASSERT_EQ(SaveCurrentSet(name), 1);
    layer::ResetRegistryForTesting();  // the saver writes the registry too
  }
  // The saver, full screen for `runMs`, on a small offscreen screen.
  support::RunningProgram StartSaver(int runMs) const {
    return support::RunningProgram({.program = ORUMA_PROGRAM,
                                    .args = {"/s"},
                                    .folder = dir(),
                                    .env = {{"SAVERS_SCREEN", "320x240"}},
                                    .runMs = runMs});
  }
  std::optional<int> analyser_;
};

// The saver's render thread, with AutoRun on and no analyser running, starts the registered
// program with "/PPLAY"; it runs and serves the block.
TEST_F(SoundLinkAutoRun, TheSaverStartsItWithPPLAY) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ApplyDefaults();
  ASSERT_NO_FATAL_FAILURE(SaveAutoRunSet("With the analyser"));
  support::RunningProgram saver = StartSaver(3000);
  ASSERT_TRUE(saver.started());
  EXPECT_TRUE(WaitUntil([&] { return (analyser_ = FindProcess(SOUNDLINK_PROGRAM, "/PPLAY")).has_value(); }, 10000));
  EXPECT_TRUE(WaitUntil([] { return Get(SoundBlock, analyserRunning) != 0; }, 10000));
  EXPECT_EQ(Get(SoundBlock, analyserMajor), 2);
  ASSERT_TRUE(saver.Wait(30000).ended);
}

// The saver loads its set again once the analyser it started runs, so a palette channel that
// follows a band stays linked to the sound instead of falling back to Oscillate.
TEST_F(SoundLinkAutoRun, ThePaletteFollowsTheAnalyserTheSaverStarted) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ApplyDefaults();
  Set(SettingsBlock(), SyncLight, 1);
  Palette->source[0] = SourceFirstBand + 3;
  ASSERT_NO_FATAL_FAILURE(SaveAutoRunSet("Red follows a band"));
  support::RunningProgram saver = StartSaver(2000);
  ASSERT_TRUE(saver.started());
  EXPECT_TRUE(WaitUntil([] { return Get(SoundBlock, PaletteUsesSound) != 0; }, 10000))
      << "the palette's band link was given up before the analyser ran";
  analyser_ = FindProcess(SOUNDLINK_PROGRAM, "/PPLAY");
  ASSERT_TRUE(saver.Wait(30000).ended);
}

// On a display, the whole round: the saver starts the analyser with "/PPLAY" and, at its end,
// finds the analyser's window by its class and sends it WM_CLOSE; the analyser ends and clears
// analyserRunning.
TEST_F(SoundLinkAutoRun, OnADisplayTheSaverClosesTheAnalyserItStarted) {
  Xvfb xvfb;
  if (!xvfb.Start()) GTEST_SKIP() << "Xvfb is not available";
  ApplyDefaults();
  ASSERT_NO_FATAL_FAILURE(SaveAutoRunSet("With the analyser"));

  support::RunningProgram saver({.program = ORUMA_PROGRAM, .args = {"/s"}, .folder = dir(), .runMs = 5000});
  ASSERT_TRUE(saver.started());
  EXPECT_TRUE(WaitUntil([&] { return (analyser_ = FindProcess(SOUNDLINK_PROGRAM, "/PPLAY")).has_value(); }, 10000));
  EXPECT_TRUE(WaitUntil([] { return Get(SoundBlock, analyserRunning) != 0; }, 10000));
  ASSERT_TRUE(saver.Wait(30000).ended);
  ASSERT_TRUE(analyser_.has_value());
  EXPECT_TRUE(WaitUntil([&] { return !Alive(*analyser_); }, 10000)) << "the saver did not close the analyser";
  EXPECT_EQ(Get(SoundBlock, analyserRunning), 0);
}

}  // namespace
