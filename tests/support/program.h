#pragma once
// Runs a whole program as its user would start it, with the automation variables that let it
// run unattended, and hands back what it left: its exit code, its output, its UI log and the
// dump of its controls.
//
//   const ProgramResult run = RunProgram({.program = QUOR30_PROGRAM, .args = {"/s"}, .runFrames = 90});
//   EXPECT_EQ(run.exitCode, 0) << run.err;
//
// The program inherits this process's environment (so SAVERS_ROOT of a FreshRoot), plus `env`.
// Its standard input is /dev/null.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json_log.h"
#include "read_file.h"

namespace support {

// Whether `program` is an executable file in one of the folders of PATH.
bool OnPath(const std::string& program);

struct ProgramRun {
  std::filesystem::path program{};
  std::vector<std::string> args{};
  std::filesystem::path folder{};            // its working folder; empty: this process's
  std::map<std::string, std::string> env{};  // variables set for it
  bool cleanEnvironment = false;             // true: `env` is its whole environment
  std::optional<std::string> answers{};      // SAVERS_ANSWERS
  std::optional<int> runMs{};                // SAVERS_RUN_MS
  std::optional<int> runFrames{};            // SAVERS_RUN_FRAMES: a saver's run judged by its picture
                                             // or its population ends after as many frames
  // SAVERS_UI_LOG and SAVERS_DUMP are set and read back (a run on a real display may leave them
  // unset: they make the layer answer dialogs itself). The files are the ones named here, else
  // the ones this process's environment names, else temporary ones.
  bool logs = true;
  std::filesystem::path uiLogFile{};
  std::filesystem::path dumpFile{};
  // When set, standard output and error are appended to this file instead of being captured.
  std::filesystem::path outputFile{};
  int timeoutMs = 60000;  // a run still going then is killed (and RunProgram fails the test)
};

struct ProgramResult {
  bool started = false;
  bool ended = false;  // false: it was still running after the time-out and was killed
  int exitCode = -1;   // -1 when it did not start, did not end or was ended by a signal
  int signal = 0;      // the signal that ended it, else 0
  long elapsedMs = 0;  // from start to end
  std::string out;     // standard output and error (unless `outputFile` was set)
  std::string err;
  JsonLog uiLog;
  JsonLog dump;
};

// A program started and not yet waited for: tests that act on it while it runs.
class RunningProgram {
 public:
  explicit RunningProgram(ProgramRun run);
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  ~RunningProgram();  // kills and reaps a program still running

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  bool Running();
  bool Signal(int signal) const;
  // Its logs as far as they are written.
  JsonLog UiLog() const;
  JsonLog Dump() const;
  // Waits for its end and collects; after `timeoutMs` (by default the run's) it is killed and
  // the result says it did not end.
  ProgramResult Wait(std::optional<int> timeoutMs = std::nullopt);

 private:
  bool Reap(bool block);

  ProgramRun run_;
  std::filesystem::path temp_;
  std::filesystem::path outFile_, errFile_;
  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
  std::chrono::steady_clock::time_point startedAt_;
  std::chrono::steady_clock::time_point endedAt_;
};

// The variables of a headless run on a screen of `screen` ("640x480"), its random generators
// seeded with `seed`.
std::map<std::string, std::string> Headless(const std::string& screen, std::uint32_t seed = 4242);

// The live processes of this user (not zombies, not this one) that run with SAVERS_ROOT=`root`:
// programs that another one started (a test saver, a launcher, an analyser), told apart from
// those of tests that run at the same time in roots of their own.
std::vector<int> ProgramsRunningIn(const std::filesystem::path& root);
// Whether there is one: a program the test must outlive before its root goes.
bool AnyProgramRunsIn(const std::filesystem::path& root);

// Runs the program to its end; one that does not end in time fails the test.
ProgramResult RunProgram(ProgramRun run);

// The arguments of a command-line tail ("/p 4660", "/S \"a b.oru\"") split as a program
// started by CreateProcessA gets them.
std::vector<std::string> SplitArgs(std::string_view tail);

}  // namespace support
