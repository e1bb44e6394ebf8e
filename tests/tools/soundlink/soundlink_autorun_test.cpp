// The saver's AutoRun with SoundLink as the analyser: the saver starts it with "/PPLAY", and
// closes it at its end by WM_CLOSE to the window of class "QwAurvoxClassName".

#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "band_analyser.h"
#include "layer/process.h"
#include "oruma_fixture.h"
#include "program.h"
#include "runtime/settings_store.h"
#include "test_signals.h"
#include "wait.h"
#include "win/thread.h"
#include "xvfb.h"

namespace {

namespace fs = std::filesystem;

// The id of a running process of `program`, started in the root `root`, that has `argument`
// among its arguments (other tests run analysers of their own at the same time).
std::optional<int> FindProcess(const fs::path& root, const std::string& program, const std::string& argument) {
  for (const int pid : support::ProgramsRunningIn(root)) {
    const std::string line = support::ReadText(fs::path("/proc") / std::to_string(pid) / "cmdline");
    if (line.starts_with(program + '\0') && line.find('\0' + argument + '\0') != std::string::npos) return pid;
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
  EXPECT_TRUE(
      WaitUntil([&] { return (analyser_ = FindProcess(root(), SOUNDLINK_PROGRAM, "/PPLAY")).has_value(); }, 10000));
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
  analyser_ = FindProcess(root(), SOUNDLINK_PROGRAM, "/PPLAY");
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
  EXPECT_TRUE(
      WaitUntil([&] { return (analyser_ = FindProcess(root(), SOUNDLINK_PROGRAM, "/PPLAY")).has_value(); }, 10000));
  EXPECT_TRUE(WaitUntil([] { return Get(SoundBlock, analyserRunning) != 0; }, 10000));
  ASSERT_TRUE(saver.Wait(30000).ended);
  ASSERT_TRUE(analyser_.has_value());
  EXPECT_TRUE(WaitUntil([&] { return !Alive(*analyser_); }, 10000)) << "the saver did not close the analyser";
  EXPECT_EQ(Get(SoundBlock, analyserRunning), 0);
}

// Auto run with a tone played into the analyser: the palette's red, linked to one band, shows
// in the picture of the run's 50th frame (its first second) when the tone lies in that band,
// and stays at the bottom of its range when the tone lies in another band.
TEST_F(SoundLinkAutoRun, ABandLinkedChannelFollowsAToneWithinTheFirstSecond) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  constexpr int kBand = 3;
  const auto centre = [](int band) { return std::sqrt(BandEdgeHz(band) * BandEdgeHz(band + 1)); };
  // Red's share of all red and green in the picture of a run whose analyser plays `hz`.
  const auto redShare = [&](double hz) -> double {
    ApplyDefaults();
    Set(SettingsBlock(), SyncLight, 1);
    Set(SettingsBlock(), SlowCPU, 0);  // bands stay bands
    Palette->source[0] = SourceFirstBand + kBand;
    Palette->scaleLo[0] = 0;
    Palette->scaleHi[0] = 100;
    EXPECT_EQ(support::RunProgram({.program = SOUNDLINK_PROGRAM, .args = {"/install"}}).exitCode, 0);
    const auto wave = dir() / "tone.wav";
    WriteWave(wave, 22050, Sine(22050, 60.0, hz, 0.9f));
    // Registered as an analyser that plays the tone; started through env, since it would inherit
    // the saver's SAVERS_CAPTURE and write its own window's picture there when it closes.
    const std::string line = "env -u SAVERS_CAPTURE " + layer::QuoteArgument(SOUNDLINK_PROGRAM) + " --input " +
                             layer::QuoteArgument(wave.string());
    HKEY key;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, AnalyserKey, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(line.c_str()),
                             static_cast<DWORD>(line.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ModuleActive[ModuleStar] = 1;
    AutoRun = 1;
    ShowInfo = 0;  // the title's box would count in the picture
    EXPECT_EQ(SaveCurrentSet("Red follows a band"), 1);
    layer::ResetRegistryForTesting();

    const auto png = dir() / "frame50.png";
    std::filesystem::remove(png);
    support::RunningProgram saver(
        {.program = ORUMA_PROGRAM,
         .args = {"/s"},
         .folder = dir(),
         .env = {{"SAVERS_SCREEN", "320x240"}, {"SAVERS_SEED", "7"}, {"SAVERS_CAPTURE", png.string()}},
         .runFrames = 50});
    EXPECT_TRUE(saver.started());
    EXPECT_TRUE(WaitUntil([] { return Get(SoundBlock, PaletteUsesSound) != 0; }, 20000)) << "red lost its band";
    EXPECT_TRUE(saver.Wait(60000).ended);
    QImage shot;
    const bool pictured = shot.load(QString::fromStdString(png.string()));
    // Without a display the analyser outlives the saver; it would play into the next run (and
    // write its own window's picture when it closes: it inherits the saver's variables).
    if ((analyser_ = FindProcess(root(), SOUNDLINK_PROGRAM, "--input"))) {
      kill(*analyser_, SIGTERM);
      EXPECT_TRUE(WaitUntil([&] { return !Alive(*analyser_); }, 20000));
    }
    EXPECT_TRUE(WaitUntil([] { return Get(SoundBlock, analyserRunning) == 0; }, 10000));
    if (!pictured) {
      ADD_FAILURE() << "no picture of the run";
      return -1;
    }
    double red = 0, green = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        red += qRed(shot.pixel(x, y));
        green += qGreen(shot.pixel(x, y));
      }
    EXPECT_GT(green, 0) << "the run drew nothing";
    return red / std::max(red + green, 1.0);
  };
  EXPECT_GT(redShare(centre(kBand)), 0.25) << "red did not follow the tone in its band";
  EXPECT_LT(redShare(centre(kBand + 7)), 0.02) << "red followed a tone outside its band";
}

}  // namespace
