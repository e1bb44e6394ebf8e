// The saver side of the link against the stand-in analyser, a separate process.

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "oruma_fixture.h"
#include "program.h"
#include "wait.h"
#include "win/files.h"

namespace {

class AnalyserLinkTest : public OrumaTest {
 protected:
  void SetUp() override {
    OrumaTest::SetUp();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("STANDIN_LOG", (dir() / "standin.log").c_str(), 1);
    setenv("STANDIN_LEVEL", "50", 1);
    setenv("STANDIN_LIFE_MS", "20000", 1);
    SoundBlock = OpenSoundLink();
    ASSERT_NE(SoundBlock, nullptr);
  }
  void TearDown() override {
    analyser_.reset();  // killed if it still runs
    CloseSoundLink(SoundBlock);
    SoundBlock = nullptr;
    unsetenv("STANDIN_LOG");
    unsetenv("STANDIN_LEVEL");
    unsetenv("STANDIN_LIFE_MS");
    OrumaTest::TearDown();
  }
  void StartAnalyser() {
    analyser_ = std::make_unique<support::RunningProgram>(
        support::ProgramRun{.program = STANDIN_ANALYSER, .folder = dir(), .logs = false});
    ASSERT_TRUE(analyser_->started());
    ASSERT_TRUE(support::WaitUntil([] { return Get(SoundBlock, analyserRunning) != 0; }, 15000))
        << "the analyser did not start";
  }
  std::string Log() const { return support::ReadText(dir() / "standin.log"); }
  std::unique_ptr<support::RunningProgram> analyser_;
};

TEST_F(AnalyserLinkTest, TheSaverReadsWhatTheAnalyserPublishes) {
  StartAnalyser();
  EXPECT_EQ(Get(SoundBlock, analyserMajor), 2);
  EXPECT_EQ(Get(SoundBlock, analyserMinor), 3);
  EXPECT_EQ(Get(SoundBlock, saverMajor), 3);  // the saver's stamp survives the analyser's attach
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, "Software\\Aurvox", "Current Version"), 0x00020003u);
  char line[InfoLineSize];
  GetText(SoundBlock, infoLine2, line);
  EXPECT_STREQ(line, "Stand-in Artist");

  // A volume-linked control, served because SyncDraw is on and the analyser runs.
  ApplyDefaults();
  ModuleActive[ModuleStar] = 1;
  ModuleTable[ModuleStar].source[1] = SourceVolume;
  Set(SoundBlock, SyncDraw, 1);
  Set(SoundBlock, AutoGain, 0);
  Set(SoundBlock, SlowCPU, 0);
  CheckSoundSources();
  EXPECT_EQ(ModuleTable[ModuleStar].source[1], SourceVolume);
  EXPECT_EQ(Get(SoundBlock, ModulesUseSound), 1);
  EXPECT_TRUE(ControlIsLive(SourceVolume));
  ModuleRecord& star = ModuleTable[ModuleStar];
  star.rangeLo[1] = 0;
  star.rangeHi[1] = 200;
  star.level[1] = 0.0f;
  UpdateLinkedControls(&star);
  EXPECT_EQ(star.value[1], 100);  // level 50 of full scale 100
  // A band: 15 x 5 in each set, full scale 100.
  EXPECT_FLOAT_EQ(SoundLevel(21), 0.75f);

  // Without SyncDraw the same control runs as Oscillate.
  Set(SoundBlock, SyncDraw, 0);
  CheckSoundSources();
  EXPECT_EQ(ModuleTable[ModuleStar].source[1], SourceOscillate);
}

TEST_F(AnalyserLinkTest, LaunchAnalyserStartsTheRegisteredProgramOnlyWhereItShould) {
  StartAnalyser();  // registers its path
  analyser_.reset();
  const auto started = [&] {
    const std::string log = Log();
    int n = 0;
    for (std::size_t at = log.find("started"); at != std::string::npos; at = log.find("started", at + 1)) ++n;
    return n;
  };
  ASSERT_EQ(started(), 1);
  // For the saver in a window that does not reach the screen's bottom (a preview): nothing.
  LaunchAnalyser(nullptr, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(started(), 1);
  // From the configuration: the path alone.
  Set(SoundBlock, analyserRunning, 0);
  LaunchAnalyser(nullptr, 0);
  EXPECT_TRUE(support::WaitUntil([&] { return started() == 2 && Get(SoundBlock, analyserRunning) != 0; }, 15000));
  EXPECT_EQ(Log().find("/PPLAY"), std::string::npos);
  // Nothing is registered: nothing starts.
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Aurvox");
  LaunchAnalyser(nullptr, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(started(), 2);
}

// As WinExec on Windows waits for the started program to take input, the launch returns once
// the analyser runs, however slowly it starts: a saver loads its set after it with the sound
// links served.
TEST_F(AnalyserLinkTest, LaunchAnalyserReturnsOnceTheAnalyserRuns) {
  StartAnalyser();    // registers its path
  analyser_.reset();  // killed: its flag is cleared here, as it would on its way out
  Set(SoundBlock, analyserRunning, 0);
  setenv("STANDIN_START_MS", "150", 1);
  const auto start = std::chrono::steady_clock::now();
  LaunchAnalyser(nullptr, 0);
  const auto waited = std::chrono::steady_clock::now() - start;
  unsetenv("STANDIN_START_MS");
  // Back before the analyser runs only when its start took longer than the launch waits (a
  // very busy machine).
  if (waited < std::chrono::milliseconds(AnalyserStartMs)) {
    EXPECT_NE(Get(SoundBlock, analyserRunning), 0);
  }
  EXPECT_TRUE(support::WaitUntil([&] { return Log().find("running") != std::string::npos; }, 15000));
}

}  // namespace
