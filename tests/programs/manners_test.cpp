// Every program with a window, started from a terminal: without a display it says so and
// changes nothing; Ctrl-C or SIGTERM, at any moment of its run, ends it as its user would
// (a question answered No, a sheet or wizard cancelled, a window closed) and leaves the root as
// that answer does.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "program.h"
#include "read_file.h"
#include "test_root.h"

namespace {

namespace fs = std::filesystem;

struct WindowProgram {
  const char* name;
  fs::path program;
  std::vector<std::string> args;
  fs::path folder;     // where it runs (a setup reads its distribution from there)
  const char* cancel;  // the answer a user gives to leave without a change; nullptr: close it
};

std::vector<WindowProgram> Programs() {
  return {
      {"Oruma.SCR (no switch)", ORUMA_PROGRAM, {}, {}, "cancel"},
      {"Oruma.SCR /c", ORUMA_PROGRAM, {"/c"}, {}, "cancel"},
      {"Oruma.SCR /x", ORUMA_PROGRAM, {"/x"}, {}, "cancel"},
      {"SETUP.EXE", fs::path(DIST_ORUMA) / "SETUP.EXE", {}, DIST_ORUMA, "cancel"},
      {"Quor30.scr (no switch)", QUOR30_PROGRAM, {}, {}, "cancel"},
      {"UnInstall", UNINSTALL_PROGRAM, {}, {}, "no"},
      {"QuorSetup", fs::path(DIST_QUORVEL) / "QuorSetup", {}, DIST_QUORVEL, "no"},
      {"AVDVIEW", AVDVIEW_PROGRAM, {}, {}, nullptr},
      {"Skedo.EXE", SKEDO_PROGRAM, {}, {}, nullptr},
  };
}

class ProgramManners : public FreshRoot {
 protected:
  fs::path Root() const { return dir() / "root"; }

  // What a program leaves that a user could see: the files of the root (but the registry's
  // own, which the exports show) and the registry's three trees.
  std::string State() {
    std::string state;
    std::error_code ec;
    if (fs::exists(Root())) {
      for (const auto& entry : fs::recursive_directory_iterator(Root(), ec)) {
        const std::string name = fs::relative(entry.path(), Root()).string();
        if (name.rfind("registry.db", 0) == 0 || name == "profiles.lock") continue;
        state += name + (entry.is_regular_file() ? " " + std::to_string(entry.file_size()) : "/") + "\n";
      }
    }
    for (const char* hive : {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_CLASSES_ROOT"}) {
      const fs::path file = dir() / "export.reg";
      support::RunProgram({.program = REG_PROGRAM, .args = {"export", hive, file.string()}, .logs = false});
      state += support::ReadText(file);
    }
    return state;
  }

  // Empty when the two states are the same, else the first line where they part.
  static std::string Difference(const std::string& got, const std::string& want) {
    if (got == want) return {};
    std::size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    const std::size_t line = want.rfind('\n', at) == std::string::npos ? 0 : want.rfind('\n', at) + 1;
    return "got \"" + got.substr(line, got.find('\n', at) - line) + "\", want \"" +
           want.substr(line, want.find('\n', at) - line) + "\"";
  }

  void FreshStart() {
    std::error_code ec;
    fs::remove_all(Root(), ec);
    layer::ResetRegistryForTesting();
  }

  // A run from a terminal with no display: a bare environment with the root, HOME and PATH.
  support::ProgramResult RunWithoutDisplay(const fs::path& program, const std::vector<std::string>& args,
                                           const fs::path& folder = {}) {
    return support::RunProgram(
        {.program = program,
         .args = args,
         .folder = folder,
         .env = {{"SAVERS_ROOT", Root().string()}, {"HOME", dir().string()}, {"PATH", "/usr/bin:/bin"}},
         .cleanEnvironment = true,
         .logs = false});
  }

  // The program left as its user leaves it: its question answered so, or its window closed.
  std::string Declined(const WindowProgram& p) {
    FreshStart();
    support::ProgramRun run{
        .program = p.program, .args = p.args, .folder = p.folder, .env = support::Headless("640x480")};
    if (p.cancel != nullptr)
      run.answers = p.cancel;
    else
      run.runMs = 300;
    const support::ProgramResult result = support::RunProgram(run);
    EXPECT_TRUE(result.ended) << p.name;
    return State();
  }
};

// Without X, Wayland or an offscreen platform asked for, nobody could see or answer a window:
// the program says so and changes nothing, the root not even made.
TEST_F(ProgramManners, WithoutADisplayEveryProgramSaysSoAndTouchesNothing) {
  std::vector<WindowProgram> all = Programs();
  all.push_back({"Oruma.SCR /s", ORUMA_PROGRAM, {"/s"}, {}, nullptr});
  all.push_back({"ZoikSaver", ZOIKSAVER_PROGRAM, {}, {}, nullptr});
  for (const WindowProgram& p : all) {
    FreshStart();
    const support::ProgramResult result = RunWithoutDisplay(p.program, p.args, p.folder);
    EXPECT_EQ(result.exitCode, 1) << p.name;
    EXPECT_NE(result.err.find("no display"), std::string::npos) << p.name << ": " << result.err;
    EXPECT_FALSE(fs::exists(Root())) << p.name;
  }
}

// Each saver answers --help with its switches and a switch it cannot follow with an error and
// code 2, on the terminal, display or not, and touches nothing.
TEST_F(ProgramManners, SaversAnswerHelpAndWrongSwitchesOnTheTerminal) {
  const struct {
    std::vector<std::string> args;
    int code;
    const char* says;  // on standard output for code 0, else on standard error
  } cases[] = {
      {{"--help"}, 0, "usage: "},
      {{"--frobnicate"}, 2, "unknown option --frobnicate"},
      {{"-window-id", "junk"}, 2, "\"junk\" is no window id"},
      {{"-window-id"}, 2, "-window-id needs the id of the window to draw in"},
  };
  for (const fs::path& saver : {fs::path(ORUMA_PROGRAM), fs::path(QUOR30_PROGRAM), fs::path(ZOIKSAVER_PROGRAM)})
    for (const auto& c : cases) {
      SCOPED_TRACE(saver.filename().string() + " " + c.args[0]);
      FreshStart();
      const support::ProgramResult result = RunWithoutDisplay(saver, c.args);
      EXPECT_EQ(result.exitCode, c.code);
      EXPECT_NE((c.code == 0 ? result.out : result.err).find(c.says), std::string::npos) << result.out << result.err;
      EXPECT_NE((c.code == 0 ? result.out : result.err).find("-window-id ID"), std::string::npos) << "no switches";
      EXPECT_FALSE(fs::exists(Root()));
    }
}

// A signal early (maybe before the first window), soon, or once the program waits for its
// user. Only a signal that comes before the program could catch it (it has not run its first
// line yet) ends it by the signal, and then it has touched nothing.
TEST_F(ProgramManners, CtrlCOrSigtermEndsEveryProgramAsItsUserWouldAtAnyMoment) {
  const struct {
    int signal;
    int afterMs;
  } moments[] = {{SIGINT, 20}, {SIGTERM, 150}, {SIGINT, 1500}, {SIGTERM, 1500}};
  FreshStart();
  const std::string untouched = State();
  for (const WindowProgram& p : Programs()) {
    const std::string declined = Declined(p);
    for (const auto& m : moments) {
      FreshStart();
      support::RunningProgram running(
          {.program = p.program, .args = p.args, .folder = p.folder, .env = support::Headless("640x480")});
      ASSERT_TRUE(running.started()) << p.name;
      std::this_thread::sleep_for(std::chrono::milliseconds(m.afterMs));
      running.Signal(m.signal);
      const support::ProgramResult result = running.Wait(20000);
      const std::string at = std::string(p.name) + ", signal " + std::to_string(m.signal) + " after " +
                             std::to_string(m.afterMs) + " ms: ";
      ASSERT_TRUE(result.ended) << at << "did not end";
      if (result.signal != 0) {
        EXPECT_EQ(result.signal, m.signal) << at;
        EXPECT_EQ(Difference(State(), untouched), "") << at << "killed by the signal, yet it wrote";
        continue;
      }
      EXPECT_EQ(Difference(State(), declined), "") << at << "left what declining does not";
    }
  }
}

}  // namespace
