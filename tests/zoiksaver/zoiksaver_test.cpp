// ZoikSaver end to end: the real program headless in a fresh root and folder, ended after a
// while as by a key press.

#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <regex>

#include "param_name.h"
#include "program.h"
#include "test_root.h"
#include "win/files.h"
#include "win/system.h"
#include "zoik_records.h"

namespace fs = std::filesystem;

namespace {

class ZoikSaverRun : public FreshRoot {
 protected:
  support::ProgramRun Saver(const std::string& args, int runMs) const {
    return {.program = ZOIKSAVER_PROGRAM,
            .args = support::SplitArgs(args),
            .folder = dir(),
            .env = env_,
            .runMs = runMs,
            .timeoutMs = 120000};
  }

  // Runs ZoikSaver in the test's folder for a number of its frames (the same steps on any
  // machine; none: it ends at once); returns its exit code.
  int Run(const std::string& args, int frames = 24) const {
    support::ProgramRun run = Saver(args, frames == 0 ? 0 : 600000);
    if (frames > 0) run.runFrames = frames;
    return support::RunProgram(run).exitCode;
  }

  std::string Text(const std::string& name) const { return support::ReadText(dir() / name); }
  void Write(const std::string& name, const std::string& text) const { std::ofstream(dir() / name) << text; }

  std::map<std::string, std::string> env_ = support::Headless("640x480");

  // The number after a label on its last line in the log.
  static int Last(const std::string& log, const std::string& label) {
    const std::size_t at = log.rfind(label);
    if (at == std::string::npos) return -1;
    return std::atoi(log.c_str() + at + label.size());
  }
  static int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  static int FirstNumber(const std::string& text) { return std::atoi(text.c_str()); }
};

TEST_F(ZoikSaverRun, FirstRunMakesAPopulationAndTheNextLoadsIt) {
  EXPECT_EQ(Run("/s"), 0);
  const std::string log = Text("ZoikStat.dat");
  EXPECT_EQ(log.rfind("Starting Zoiklings\n", 0), 0u) << log;
  EXPECT_EQ(log.find("Original Population"), std::string::npos);
  EXPECT_EQ(log.find("Restarting Zoiklings!"), std::string::npos);
  const int final = Last(log, "Final Population:     ");
  const int born = Last(log, "Number New Zoiklings: ");
  const int deaths = Last(log, "Number of Deaths:     ");
  EXPECT_GE(born, 612);
  EXPECT_EQ(final, born - deaths) << log;
  EXPECT_GE(deaths, Last(log, "      by Old Age:     ") + 0);
  EXPECT_GE(deaths, Last(log, "      as Infants:     "));
  EXPECT_NE(log.find("      as Infants:     "), std::string::npos);
  EXPECT_EQ(log.substr(log.size() - 2), "\n\n");
  const std::string saved = Text("Zoikling.dat");
  EXPECT_EQ(FirstNumber(saved), final);

  EXPECT_EQ(Run("/s"), 0);
  const std::string second = Text("ZoikStat.dat");
  EXPECT_EQ(Occurrences(second, "Starting Zoiklings\n"), 2);
  EXPECT_NE(second.find("Original Population:  " + std::to_string(final) + "\n"), std::string::npos) << second;
  EXPECT_EQ(second.find("Restarting Zoiklings!"), std::string::npos);
}

TEST_F(ZoikSaverRun, TheFirstPopulationFitsTheScreen) {
  // 639 x 479 / 500 Zoiklings; a zero-length run keeps them all.
  EXPECT_EQ(Run("/s", 0), 0);
  EXPECT_EQ(Last(Text("ZoikStat.dat"), "Number New Zoiklings: "), 612);
}

// Many awake ones, so that none reaches old age (50,000 steps) during the run.
std::string AwakeCrowd(int count, int firstId) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const int x = 20 + 12 * (i % 40), y = 20 + 12 * (i / 40);
    text += Zoikling(firstId + i, true,
                     "2\n(" + std::to_string(x) + "," + std::to_string(y) + ")\n(" + std::to_string(x + 1) + "," +
                         std::to_string(y) + ")");
  }
  return text;
}

TEST_F(ZoikSaverRun, PointBeyondASmallerScreenIsDrawnAtItsEdge) {
  Write("Zoikling.dat", "61\n100\n" + Zoikling(1, false, "2\n(2000,1500)\n(2001,1500)") + AwakeCrowd(60, 2));
  env_["SAVERS_CAPTURE"] = (dir() / "frame.png").string();
  // A short run: the crowd must not all fall dormant (and restart) before it ends.
  EXPECT_EQ(Run("/s", 6), 0);
  EXPECT_NE(Text("ZoikStat.dat").find("Original Population:  61\n"), std::string::npos);
  EXPECT_EQ(Text("ZoikStat.dat").find("Restarting"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir() / "frame.png"));
  // The first one fell dormant at its first step, one pixel from the corner at most.
  // Records follow the count and nID, each ending in a blank line.
  const std::string saved = Text("Zoikling.dat");
  std::string first;
  for (std::size_t at = saved.find('\n', saved.find('\n') + 1) + 1; at < saved.size();) {
    const std::size_t end = saved.find("\n\n", at);
    const std::string record = saved.substr(at, end - at);
    if (record.rfind("1\n", 0) == 0) first = record;
    if (end == std::string::npos) break;
    at = end + 2;
  }
  ASSERT_FALSE(first.empty()) << saved;
  const std::regex point(R"(\((-?\d+),(-?\d+)\))");
  int points = 0;
  for (std::sregex_iterator it(first.begin(), first.end(), point), end; it != end; ++it, ++points) {
    EXPECT_GE(std::stoi((*it)[1]), 638);
    EXPECT_LE(std::stoi((*it)[1]), 639);
    EXPECT_GE(std::stoi((*it)[2]), 478);
    EXPECT_LE(std::stoi((*it)[2]), 479);
  }
  EXPECT_GT(points, 0);
}

// Every run falls dormant at once and restarts; the test ends the program once the log shows
// a few restarts (the log is flushed at each).
TEST_F(ZoikSaverRun, AllDormantRestartsWithTheSamePopulationAwake) {
  Write("Zoikling.dat",
        "2\n10\n" + Zoikling(1, false, "2\n(50,50)\n(51,50)") + Zoikling(2, false, "2\n(90,90)\n(91,90)"));
  {
    support::RunningProgram saver(Saver("/s", 600000));
    for (int i = 0; i < 600 && Occurrences(Text("ZoikStat.dat"), "Restarting Zoiklings!\n\n") < 3; ++i) Sleep(100);
  }  // killed
  const std::string log = Text("ZoikStat.dat");
  EXPECT_GE(Occurrences(log, "Restarting Zoiklings!\n\n"), 1) << log;
  const int restarts = Occurrences(log, "Restarting Zoiklings!");
  const int loads = Occurrences(log, "Original Population:  2\n");
  EXPECT_TRUE(loads == restarts || loads == restarts + 1) << log;
  EXPECT_EQ(Occurrences(log, "Starting Zoiklings\n"), 1);
  EXPECT_EQ(FirstNumber(Text("Zoikling.dat")), 2);
}

TEST_F(ZoikSaverRun, ConfigurationEndsAtOnce) {
  EXPECT_EQ(Run("/c", 60000), 0);
  EXPECT_FALSE(fs::exists(dir() / "Zoikling.dat"));
}

TEST_F(ZoikSaverRun, DamagedPopulationKeepsTheGoodRecords) {
  Write("Zoikling.dat", "3\n10\n" + Zoikling(1, true, "2\n(50,50)\n(51,50)") + Zoikling(2, true, "0") +
                            Zoikling(3, true, "2\n(90,90)\n(91,90)") + "garbage\n");
  EXPECT_EQ(Run("/s", 8), 0);
  EXPECT_NE(Text("ZoikStat.dat").find("Original Population:  2\n"), std::string::npos) << Text("ZoikStat.dat");
  EXPECT_FALSE(fs::exists(dir() / "Zoik.dbg"));
}

// A direction outside 0..3 is reported at the Zoikling's first step; the program ends with
// code 1 and the population file stays as it was.
TEST_F(ZoikSaverRun, DirectionOutOfRangeIsReportedAndLosesNothing) {
  const std::string population =
      "2\n10\n" + Zoikling(1, true, "2\n(50,50)\n(51,50)") +
      std::regex_replace(Zoikling(2, true, "2\n(5,5)\n(6,5)"), std::regex("\n1\n20000\n"), "\n4\n20000\n");
  Write("Zoikling.dat", population);
  EXPECT_EQ(Run("/s", 5), 1);
  EXPECT_EQ(Text("Zoik.dbg"), "ERROR: Dir = 4\n");
  EXPECT_EQ(Text("Zoikling.dat"), population);
}

// A file from which no Zoikling can be read, or a folder or pipe by that name, gives a new
// population as a missing file does, and the program never waits on a pipe.
// A fresh population of the test screen has hundreds of Zoiklings; a short run loses some of
// them, however fast the loop is, but leaves far more than an empty or damaged file would give.
constexpr int kFreshAfterARun = 200;

TEST_F(ZoikSaverRun, UnreadablePopulationStartsAfresh) {
  for (const char* text : {"", "garbage", "0\n10\n", "2\n10\n1\n"}) {
    SCOPED_TRACE(text);
    Write("Zoikling.dat", text);
    EXPECT_EQ(Run("/s", 5), 0);
    EXPECT_GT(FirstNumber(Text("Zoikling.dat")), kFreshAfterARun);
  }
  fs::remove(dir() / "Zoikling.dat");
  ASSERT_EQ(mkfifo((dir() / "Zoikling.dat").c_str(), 0600), 0);
  EXPECT_EQ(Run("/s", 5), 0);
  EXPECT_GT(FirstNumber(Text("Zoikling.dat")), kFreshAfterARun);
}

// Its speed comes from WIN.INI; a pipe there gives the default speed, not a saver that waits.
TEST_F(ZoikSaverRun, APipeAtWinIniRunsAtTheDefaultSpeed) {
  const auto ini = driveC() / "WINDOWS" / "WIN.INI";
  fs::create_directories(ini.parent_path());
  ASSERT_EQ(mkfifo(ini.c_str(), 0600), 0);
  EXPECT_EQ(Run("/s", 5), 0);
  EXPECT_GT(FirstNumber(Text("Zoikling.dat")), kFreshAfterARun);
  EXPECT_TRUE(fs::is_fifo(ini));
}

TEST_F(ZoikSaverRun, UnwritablePopulationEndsWithCodeTwo) {
  fs::create_directory(dir() / "Zoikling.dat");  // a folder counts as no file, and cannot be replaced
  EXPECT_EQ(Run("/s", 5), 2);
  EXPECT_GT(Last(Text("ZoikStat.dat"), "Final Population:     "), kFreshAfterARun) << Text("ZoikStat.dat");
}

// A temporary file of a save killed before its rename goes with the next save.
TEST_F(ZoikSaverRun, SaveClearsTemporariesOfAKilledSave) {
  Write(".Zoikling.dat.~AbC123", "half a population");
  EXPECT_EQ(Run("/s", 5), 0);
  EXPECT_FALSE(fs::exists(dir() / ".Zoikling.dat.~AbC123"));
  EXPECT_TRUE(fs::exists(dir() / "Zoikling.dat"));
}

// The whole of the log's last entry and the population it counted: the run ended as by input.
void ExpectEndedAndSaved(const std::string& log, const std::string& population) {
  const std::size_t last = log.rfind("Final Population:     ");
  ASSERT_NE(last, std::string::npos) << log;
  const std::string tail = log.substr(last);
  EXPECT_NE(tail.find("      as Infants:     "), std::string::npos) << log;
  EXPECT_EQ(tail.find("Restarting"), std::string::npos) << log;
  EXPECT_EQ(log.substr(log.size() - 2), "\n\n");
  EXPECT_EQ(std::atoi(population.c_str()), std::atoi(tail.c_str() + 22)) << population.substr(0, 40);
}

// A daemon ends its saver with SIGTERM at any moment; Ctrl+C sends SIGINT. Either ends the run
// as a key press does: the statistics and the whole population are saved, every time.
TEST_F(ZoikSaverRun, EndSignalsSaveEverythingAtAnyMoment) {
  std::mt19937 moments(20261215);
  std::uniform_int_distribution<int> after(0, 1200);
  for (int run = 0; run < 20; ++run) {
    const int signal = run % 4 == 3 ? SIGINT : SIGTERM;
    support::RunningProgram saver(Saver("/s", 600000));
    // The log's first line is written once the program runs.
    for (int i = 0; i < 3000 && Occurrences(Text("ZoikStat.dat"), "Starting Zoiklings\n") <= run; ++i) Sleep(10);
    ASSERT_EQ(Occurrences(Text("ZoikStat.dat"), "Starting Zoiklings\n"), run + 1);
    Sleep(static_cast<DWORD>(after(moments)));
    saver.Signal(signal);
    const support::ProgramResult result = saver.Wait(60000);
    ASSERT_TRUE(result.ended) << "run " << run << " outlived its end signal";
    EXPECT_EQ(result.exitCode, 0) << "run " << run;
    ExpectEndedAndSaved(Text("ZoikStat.dat"), Text("Zoikling.dat"));
    if (HasFailure()) break;
  }
}

// The switches, as each saver gets them: only /c configures; the rest run the saver, and the
// daemons' switches run it in the root's system folder. Headless there is no window to embed
// into, so a window id leaves a saver of its own.
struct SwitchCase {
  const char* args;
  const char* xscreensaverWindow;
  bool configures;
  bool systemFolder;
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << '"' << c.args << '"'; }

class ZoikSaverSwitches : public ZoikSaverRun, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(ZoikSaverSwitches, RunOrConfigure) {
  const SwitchCase& c = GetParam();
  if (c.xscreensaverWindow != nullptr) env_["XSCREENSAVER_WINDOW"] = c.xscreensaverWindow;
  const int code = Run(c.args, 300);
  EXPECT_EQ(code, 0);
  const fs::path system = driveC() / "WINDOWS" / "SYSTEM";
  const fs::path here = c.systemFolder ? system : dir();
  const fs::path there = c.systemFolder ? dir() : system;
  EXPECT_EQ(fs::exists(here / "Zoikling.dat"), !c.configures);
  EXPECT_FALSE(fs::exists(there / "Zoikling.dat"));
  EXPECT_FALSE(fs::exists(there / "ZoikStat.dat"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ZoikSaverSwitches,
    ::testing::Values(SwitchCase{"/s", nullptr, false, false}, SwitchCase{"", nullptr, false, false},
                      SwitchCase{"/p 4660", nullptr, false, false}, SwitchCase{"/c", nullptr, true, false},
                      SwitchCase{"-C:1234", nullptr, true, false}, SwitchCase{"-root", nullptr, false, true},
                      SwitchCase{"--root", nullptr, false, true},
                      SwitchCase{"--window-id 0x3a00007", nullptr, false, true},
                      SwitchCase{"-window-id 123", nullptr, false, true},
                      SwitchCase{"--root --window-id 99", nullptr, false, true},
                      SwitchCase{"--root", "0x2c00003", false, true}, SwitchCase{"/c", "0x2c00003", true, false}),
    [](const auto& testCase) {
      return support::CaseName(
          std::string(testCase.param.args) + (testCase.param.xscreensaverWindow != nullptr ? " window" : ""),
          testCase.index);
    });

}  // namespace
