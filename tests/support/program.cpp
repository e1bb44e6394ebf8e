/*
 * Runs a program as a child process with its own environment, output files and logs, and gathers
 * how it ended and what it wrote. RunProgram builds a RunningProgram, whose constructor spawns the
 * child, and calls Wait, which polls until the end or the deadline. Reap is the one place that
 * collects the child and sets reaped_; signals are sent only before that, since the system may
 * give a collected pid to another process. The temporary folder lives as long as the object, so
 * Wait reads the files into the result. Apart from this, a scan of /proc finds the programs
 * started for a given root.
 */
#include "program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "layer/process.h"

extern char** environ;

namespace support {

namespace fs = std::filesystem;

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/usr/bin:/bin:/usr/sbin:/sbin";
  while (!folders.empty()) {
    // For the last folder find gives npos and substr takes the rest; min then keeps remove_prefix
    // within the text. "/usr/bin:/bin" loses 9 characters, then 4 and not 5. Empty parts are
    // skipped, not taken as the current folder.
    const std::string_view folder = folders.substr(0, folders.find(':'));
    folders.remove_prefix(std::min(folders.size(), folder.size() + 1));
    if (!folder.empty() && access((fs::path(folder) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::vector<int> ProgramsRunningIn(const fs::path& root) {
  const std::string wanted = "SAVERS_ROOT=" + root.string();
  std::vector<int> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos || pid == std::to_string(getpid())) continue;
    // The environment is a list of zero-terminated variables; another user's cannot be read.
    const std::string environment = ReadText(entry.path() / "environ");
    for (std::size_t at = 0; at < environment.size();) {
      const std::size_t end = environment.find('\0', at);
      // The whole variable is compared, so a root of /tmp/a does not match /tmp/ab. Without a
      // closing zero byte, end is npos and compare stops at the end of the text.
      if (environment.compare(at, end - at, wanted) == 0) {
        // A zombie has ended: only its parent has yet to collect it.
        const std::string stat = ReadText(entry.path() / "stat");
        // The line reads "pid (name) state ...", and the name may itself hold spaces and brackets,
        // so the last ")" is the one to trust: in "41 (a) b) Z 1" the state is two characters
        // after it.
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'Z')
          found.push_back(std::stoi(pid));
        break;
      }
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }
  return found;
}

bool AnyProgramRunsIn(const fs::path& root) { return !ProgramsRunningIn(root).empty(); }

namespace {

// This process's environment (unless clean) with the run's variables over it, as NAME=VALUE.
std::vector<std::string> Environment(const ProgramRun& run, const fs::path& uiLog, const fs::path& dump) {
  // One value per name, and later writes win: inherited variables, then the run's options, then
  // run.env over them all.
  std::map<std::string, std::string> vars;
  if (!run.cleanEnvironment)
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      const auto eq = entry.find('=');
      if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
  if (run.answers) vars["SAVERS_ANSWERS"] = *run.answers;
  if (run.runMs) vars["SAVERS_RUN_MS"] = std::to_string(*run.runMs);
  if (run.runFrames) vars["SAVERS_RUN_FRAMES"] = std::to_string(*run.runFrames);
  if (run.logs) {
    vars["SAVERS_UI_LOG"] = uiLog.string();
    vars["SAVERS_DUMP"] = dump.string();
  }
  for (const auto& [name, value] : run.env) vars[name] = value;
  std::vector<std::string> list;
  for (const auto& [name, value] : vars) list.push_back(name + "=" + value);
  return list;
}

}  // namespace

std::vector<std::string> SplitArgs(std::string_view tail) {
  // A made-up first word takes the place of the program's name and is dropped again, so the tail
  // is split as arguments.
  std::vector<std::string> args = layer::SplitCommandLine("program " + std::string(tail));
  args.erase(args.begin());
  return args;
}

RunningProgram::RunningProgram(ProgramRun run) : run_(std::move(run)) {
  std::string pattern = (fs::temp_directory_path() / "savers-run-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a temporary folder for " << run_.program;
    return;
  }
  temp_ = pattern;
  // The order is the file the run names, then a non-empty inherited variable, then a file in the
  // temporary folder. The choice is stored in run_, where both the child's environment and the log
  // readers take it from.
  const auto logFile = [&](fs::path& file, const char* variable, const char* name) {
    if (!file.empty()) return;
    const char* inherited = std::getenv(variable);
    file = inherited != nullptr && *inherited != '\0' ? fs::path(inherited) : temp_ / name;
  };
  logFile(run_.uiLogFile, "SAVERS_UI_LOG", "ui.jsonl");
  logFile(run_.dumpFile, "SAVERS_DUMP", "dump.jsonl");
  outFile_ = run_.outputFile.empty() ? temp_ / "out" : run_.outputFile;
  errFile_ = run_.outputFile.empty() ? temp_ / "err" : run_.outputFile;

  std::vector<std::string> args{run_.program.string()};
  args.insert(args.end(), run_.args.begin(), run_.args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must stay unchanged until the spawn; the
  // same holds for env.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = Environment(run_, run_.uiLogFile, run_.dumpFile);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  // Without O_TRUNC an outputFile keeps what it already holds, and the run's output is added after
  // it.
  const int append = O_WRONLY | O_CREAT | O_APPEND;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile_.c_str(), append, 0644);
  if (run_.outputFile.empty())
    posix_spawn_file_actions_addopen(&actions, 2, errFile_.c_str(), append, 0644);
  else
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // The actions run in the order they were added, so relative output paths are opened from this
  // process's folder before the child changes to its own.
  if (!run_.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, run_.folder.c_str());
  startedAt_ = std::chrono::steady_clock::now();
  const int rc = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, so rc and not errno goes to strerror.
  if (rc != 0) {
    pid_ = -1;
    ADD_FAILURE() << "cannot start " << run_.program << ": " << std::strerror(rc);
  }
}

RunningProgram::~RunningProgram() {
  // The child is killed and collected before its folder goes, so it leaves no zombie and no longer
  // writes there.
  if (started() && !reaped_) {
    ::kill(pid_, SIGKILL);
    Reap(true);
  }
  std::error_code ec;
  if (!temp_.empty()) fs::remove_all(temp_, ec);
}

bool RunningProgram::Reap(bool block) {
  if (reaped_) return true;
  if (!started()) return false;
  // With WNOHANG a child still running gives 0, not its pid. endedAt_ is the time the end was
  // noticed, which in Wait's polling comes a few milliseconds after it happened.
  const pid_t r = ::waitpid(pid_, &status_, block ? 0 : WNOHANG);
  if (r != pid_) return false;
  reaped_ = true;
  endedAt_ = std::chrono::steady_clock::now();
  return true;
}

bool RunningProgram::Running() { return started() && !Reap(false); }

bool RunningProgram::Signal(int signal) const { return started() && !reaped_ && ::kill(pid_, signal) == 0; }

JsonLog RunningProgram::UiLog() const { return JsonLog::Read(run_.uiLogFile); }
JsonLog RunningProgram::Dump() const { return JsonLog::Read(run_.dumpFile); }

ProgramResult RunningProgram::Wait(std::optional<int> timeoutMs) {
  ProgramResult result;
  result.started = started();
  if (!started()) return result;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs.value_or(run_.timeoutMs));
  // Reap comes before the clock, so even a timeout of 0 finds a program that has already ended.
  while (!Reap(false) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Noted before the kill, so a program that ran out of time has ended false, even though it is
  // collected just below to fill status_ and endedAt_.
  result.ended = reaped_;
  if (!reaped_) {
    ::kill(pid_, SIGKILL);
    Reap(true);
  } else if (WIFEXITED(status_)) {
    result.exitCode = WEXITSTATUS(status_);
  }
  if (WIFSIGNALED(status_)) result.signal = WTERMSIG(status_);
  result.elapsedMs =
      static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(endedAt_ - startedAt_).count());
  if (run_.outputFile.empty()) {
    result.out = ReadText(outFile_);
    result.err = ReadText(errFile_);
  }
  if (run_.logs) {
    result.uiLog = UiLog();
    result.dump = Dump();
  }
  return result;
}

std::map<std::string, std::string> Headless(const std::string& screen, std::uint32_t seed) {
  return {{"QT_QPA_PLATFORM", "offscreen"}, {"SAVERS_SCREEN", screen}, {"SAVERS_SEED", std::to_string(seed)}};
}

ProgramResult RunProgram(ProgramRun run) {
  // The name is copied first because run is moved away on the next line.
  const std::string name = run.program.filename().string();
  ProgramResult result = RunningProgram(std::move(run)).Wait();
  if (result.started && !result.ended) ADD_FAILURE() << name << " did not end in time and was killed";
  return result;
}

}  // namespace support
