// SoundLink run as a program beside the saver's side of the link, in a fresh root.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "analyser_block.h"
#include "layer/process.h"
#include "oruma_fixture.h"
#include "program.h"
#include "runtime/registry_values.h"
#include "test_signals.h"
#include "wait.h"
#include "win/files.h"
#include "win/thread.h"

namespace {

using support::WaitUntil;

using Clock = std::chrono::steady_clock;

// Runs SoundLink as a separate process and watches it through the shared block, as the saver
// would. SetUp opens the block before a program starts and TearDown closes it after the program
// has gone, so the flag and levels stay readable once the process has ended. A playing test starts
// the program, waits until Running sees the flag, checks levels or text while the sound lasts,
// then waits for the exit code and mostly checks that the flag is cleared. process_ holds one
// program at a time.
class SoundLinkTest : public OrumaTest {
 protected:
  void SetUp() override {
    OrumaTest::SetUp();
    // Removed before a program is started, so that the address of the desktop's session bus is not
    // handed down to it.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    SoundBlock = OpenSoundLink();
    ASSERT_NE(SoundBlock, nullptr);
  }
  void TearDown() override {
    process_.reset();  // killed if it still runs
    CloseSoundLink(SoundBlock);
    SoundBlock = nullptr;
    OrumaTest::TearDown();
  }
  void Start(const std::string& arguments) { Start(SOUNDLINK_PROGRAM, support::SplitArgs(arguments)); }
  // A second call replaces the program held before, so wait for the first one's end if its result
  // matters. A failed assertion here leaves only this helper, not the test that called it.
  void Start(const std::string& program, const std::vector<std::string>& args) {
    process_ = std::make_unique<support::RunningProgram>(
        support::ProgramRun{.program = program, .args = args, .folder = dir(), .logs = false});
    ASSERT_TRUE(process_->started());
  }
  // The exit code, or -1 when it has not ended within the time.
  int WaitForEnd(int milliseconds) {
    const support::ProgramResult result = process_->Wait(milliseconds);
    return result.ended ? result.exitCode : -1;
  }
  static bool Running() { return Get(SoundBlock, analyserRunning) != 0; }
  static std::string Line(BlockText field) {
    char text[InfoLineSize];
    GetText(SoundBlock, field, text);
    return text;
  }
  // Returns the bare path; callers quote it before it goes into an argument string that is split
  // again.
  std::string Wave(const char* name, unsigned rate, const Samples& samples) {
    const auto path = dir() / name;
    WriteWave(path, rate, samples);
    return path.string();
  }
  std::unique_ptr<support::RunningProgram> process_;
};

TEST_F(SoundLinkTest, InstallRegistersThePathAndVersionAndEnds) {
  Start("/install");
  ASSERT_EQ(WaitForEnd(10000), 0);
  // The major version is in the high half and the minor in the low half: 0x00020003 is 2.3, the
  // same pair a running analyser puts in the block.
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, "Software\\Aurvox", "Current Version"), 0x00020003u);
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Aurvox", 0, KEY_READ, &key), ERROR_SUCCESS);
  char path[MAX_PATH] = {};
  DWORD size = sizeof path;
  // A null value name reads the key's default value. size goes in as the room in the buffer and
  // comes back as the bytes stored.
  ASSERT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(path), &size), ERROR_SUCCESS);
  RegCloseKey(key);
  // The registered text is a command line, so it is split to undo any quoting, and must hold the
  // program and no arguments.
  const auto args = layer::SplitCommandLine(path);
  ASSERT_EQ(args.size(), 1u);
  const auto program = layer::FindProgram(args[0]);
  ASSERT_TRUE(program.has_value()) << path;
  // Compares the files themselves, so another spelling of the path or a link to the program passes
  // too.
  EXPECT_TRUE(std::filesystem::equivalent(*program, SOUNDLINK_PROGRAM)) << path;
  EXPECT_FALSE(Running());  // installing is not running
}

TEST_F(SoundLinkTest, AFilePlaysIntoTheBlockAndTheEndClearsRunning) {
  Start("--input " + layer::QuoteArgument(Wave("tone.wav", 44100, Sine(44100, 1.5, 1000.0))));
  ASSERT_TRUE(WaitUntil(Running));
  EXPECT_EQ(Get(SoundBlock, analyserMajor), 2);
  EXPECT_EQ(Get(SoundBlock, analyserMinor), 3);
  EXPECT_EQ(Line(infoLine1), "tone.wav");
  EXPECT_EQ(Line(infoLine2), "");
  // With automatic gain the loudest sound so far would read 1 however quiet it was; without it the
  // thresholds below are fractions of full scale.
  Set(SoundBlock, AutoGain, 0);
  // The band of 1 kHz (the ninth, source "2.5KHz" in the saver's list) follows the tone.
  EXPECT_TRUE(WaitUntil([] { return SoundLevel(SourceFirstBand + 8) > 0.8f; }, 5000));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // past the click of the tone's start
  // Bands 1 and 15 are both seven away from the tone's band 8, well clear of its skirt.
  EXPECT_LT(SoundLevel(SourceFirstBand + 1), 0.05f);
  EXPECT_LT(SoundLevel(SourceFirstBand + 15), 0.05f);
  EXPECT_GT(SoundLevel(SourceVolume), 0.8f);
  EXPECT_EQ(WaitForEnd(10000), 0);
  EXPECT_FALSE(Running());
  // Ending must clear the levels as well as the flag, or a linked control would stay at the last
  // sound.
  EXPECT_EQ(SoundLevel(SourceFirstBand + 8), 0.0f);
}

TEST_F(SoundLinkTest, StandardInputOfUnknownLengthPlays) {
  const Samples left = Generate(22050, 1.0, [](double t, float& l, float& r) {
    l = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 300 * t));
    r = 0.0f;
  });
  const auto path = dir() / "left.wav";
  WriteWave(path, 22050, left, true);
  // The shell is there for the redirection; exec puts SoundLink in its place, so the exit code
  // waited for is SoundLink's own.
  Start("/bin/sh", {"-c", "exec " + layer::QuoteArgument(SOUNDLINK_PROGRAM) + " --input - < " +
                              layer::QuoteArgument(path.string())});
  ASSERT_TRUE(WaitUntil(Running));
  EXPECT_EQ(Line(infoLine1), "Standard input");
  Set(SoundBlock, AutoGain, 0);
  EXPECT_TRUE(WaitUntil([] { return SoundLevel(SourceLeft) > 0.8f; }, 5000));
  // Exactly zero: the right channel is pure silence, so nothing of the left may leak into it.
  EXPECT_EQ(SoundLevel(SourceRight), 0.0f);
  EXPECT_EQ(WaitForEnd(10000), 0);
}

TEST_F(SoundLinkTest, SigtermEndsItAndClearsRunning) {
  // The tone lasts 30 s, longer than the 20 s allowed for the end below, so the signal and not the
  // end of the file has to stop it.
  Start("--input " + layer::QuoteArgument(Wave("long.wav", 8000, Sine(8000, 30.0, 440.0))));
  ASSERT_TRUE(WaitUntil(Running));
  ASSERT_TRUE(process_->Signal(SIGTERM));
  EXPECT_EQ(WaitForEnd(20000), 0);
  EXPECT_FALSE(Running());
}

// Listening to the desktop with no sound server to reach: it says so on the terminal once,
// serves the block all the same (silence) and ends on SIGTERM.
TEST_F(SoundLinkTest, WithoutASoundServerItSaysSoAndRuns) {
  const auto output = dir() / "output.txt";
  // No --input, so it listens to the desktop; the server address names a socket in the test's own
  // folder that nothing has created.
  process_ = std::make_unique<support::RunningProgram>(support::ProgramRun{
      .program = SOUNDLINK_PROGRAM,
      .folder = dir(),
      .env = {{"PULSE_SERVER", "unix:" + (dir() / "no-server").string()}, {"PULSE_RUNTIME_PATH", dir().string()}},
      .logs = false,
      .outputFile = output});
  ASSERT_TRUE(process_->started());
  ASSERT_TRUE(WaitUntil(Running, 20000));
  // The flag and the message may come in either order, so the message gets a wait of its own.
  EXPECT_TRUE(WaitUntil(
      [&] { return support::ReadText(output).find("SoundLink: no sound server") != std::string::npos; }, 20000))
      << support::ReadText(output);
  ASSERT_TRUE(process_->Signal(SIGTERM));
  EXPECT_EQ(WaitForEnd(20000), 0);
  EXPECT_FALSE(Running());
  const std::string said = support::ReadText(output);
  // The first and last places are equal when the text occurs once. They would also be equal if it
  // were absent, which the wait above rules out.
  EXPECT_EQ(said.find("no sound server"), said.rfind("no sound server")) << "said more than once: " << said;
}

TEST_F(SoundLinkTest, BadInputsEndWithAnError) {
  Start("--bogus");
  // An unknown option ends with 2, an input that cannot be read with 1.
  EXPECT_EQ(WaitForEnd(10000), 2);
  const auto notWave = dir() / "text.wav";
  std::FILE* f = std::fopen(notWave.c_str(), "w");
  std::fputs("not a wave\n", f);
  // Closed before the program starts, so that the text is in the file by then.
  std::fclose(f);
  Start("--input " + layer::QuoteArgument(notWave.string()));
  EXPECT_EQ(WaitForEnd(10000), 1);
  EXPECT_FALSE(Running());
}

// Beats at uneven times: a control linked to the band of the beat's tone, updated as the
// saver's render thread does, rises and falls with the beat's envelope.
TEST_F(SoundLinkTest, ABandLinkedControlFollowsTheBeat) {
  const std::vector<double> beats = {0.2, 0.55, 1.1, 1.4, 2.05, 2.5, 2.7, 3.3, 3.6, 4.2};
  // Each beat jumps to 1 and decays with a time constant of 80 ms. The largest counts, not the
  // sum, so the envelope never passes 1: at 0.6 s the beat at 0.2 gives 0.007 and the one at 0.55
  // gives 0.54, so the result is 0.54.
  const auto envelope = [&](double t) {
    double e = 0.0;
    for (double b : beats)
      if (t >= b) e = std::max(e, std::exp(-(t - b) / 0.08));
    return e;
  };
  const unsigned rate = 44100;
  // The 100 Hz carrier lies inside the linked band, and the file runs 0.6 s past the last beat so
  // that its decay is heard.
  const Samples beat = Generate(rate, 4.8, [&](double t, float& l, float& r) {
    l = r = static_cast<float>(0.8 * envelope(t) * std::sin(2 * std::numbers::pi * 100 * t));
  });
  ApplyDefaults();
  ModuleRecord& star = ModuleTable[ModuleStar];
  ModuleActive[ModuleStar] = 1;
  star.source[1] = SourceFirstBand + 2;  // 85..123 Hz
  star.sense[1] = 10;
  star.rangeLo[1] = 1;  // "Star Size" at its limits, 1..320
  star.rangeHi[1] = 320;
  star.level[1] = 0.0f;
  Set(SoundBlock, SyncDraw, 1);
  Set(SoundBlock, AutoGain, 0);
  Set(SoundBlock, SlowCPU, 0);

  Start("--input " + layer::QuoteArgument(Wave("beat.wav", rate, beat)));
  ASSERT_TRUE(WaitUntil(Running));
  // Has to follow the wait for Running, since a band link is kept only while an analyser serves
  // the block.
  CheckSoundSources();
  ASSERT_EQ(star.source[1], SourceFirstBand + 2);  // served: the analyser runs
  // The clock starts with the first beat (0.2 s into the file) reaching the block.
  ASSERT_TRUE(WaitUntil([] { return SoundLevel(SourceVolume) > 0.0f; }, 20000));
  // Set back by 200 ms, so that zero on this clock is the start of the file and times can go
  // straight into envelope.
  const auto started = Clock::now() - std::chrono::milliseconds(200);
  std::vector<double> times, values;
  // Samples until the file ends; the 20 s limit stops the loop if the flag is never cleared.
  while (Running() && Clock::now() - started < std::chrono::seconds(20)) {
    UpdateLinkedControls(&star);
    times.push_back(std::chrono::duration<double>(Clock::now() - started).count());
    values.push_back(star.value[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // About 4.6 s at 10 ms a step gives some 460 samples at best; 200 leaves room for a slow
  // machine.
  ASSERT_GT(times.size(), 200u);
  // The best correlation with the envelope over the analysis's own lag (its window and the
  // smoothing) and the polling's.
  double best = -1.0, bestLag = 0.0;
  // Tries shifts from -0.1 to 0.3 s in steps of 10 ms. With a lag of 0.05 a value taken at 0.25 s
  // is compared with the envelope at 0.2 s, the first beat's peak.
  for (double lag = -0.1; lag <= 0.3; lag += 0.01) {
    std::vector<double> e(times.size());
    for (std::size_t i = 0; i < times.size(); ++i) e[i] = envelope(times[i] - lag);
    const double me = std::accumulate(e.begin(), e.end(), 0.0) / static_cast<double>(e.size());
    const double mv = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    double sev = 0, see = 0, svv = 0;
    for (std::size_t i = 0; i < e.size(); ++i) {
      sev += (e[i] - me) * (values[i] - mv);
      see += (e[i] - me) * (e[i] - me);
      svv += (values[i] - mv) * (values[i] - mv);
    }
    // The correlation coefficient, from -1 to 1. A control that never moved has no variance and
    // counts as 0 instead of dividing by zero.
    const double r = svv > 0 && see > 0 ? sev / std::sqrt(see * svv) : 0.0;
    if (r > best) best = r, bestLag = lag;
  }
  EXPECT_GT(best, 0.6) << "at lag " << bestLag;
  // Being in step is not enough, as correlation ignores size: the control must also pass 70% of
  // its upper limit of 320.
  EXPECT_GT(*std::max_element(values.begin(), values.end()), 224.0);
  // Must fall below a tenth of 320 as well. The first quarter is skipped, so that a low value from
  // the start of the run does not count as a fall between beats.
  EXPECT_LT(*std::min_element(values.begin() + values.size() / 4, values.end()), 32.0);
}

}  // namespace
