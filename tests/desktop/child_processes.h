#pragma once
// Programs a test starts with an environment of its own, as another user when it runs as root,
// and the sweep that leaves none of them (nor anything they started) behind.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ChildProcesses {
 public:
  // Adopts whatever the programs started and then left (a daemon's helpers and savers), so
  // the sweep finds them after their parents ended.
  ChildProcesses();
  ChildProcesses(const ChildProcesses&) = delete;
  ChildProcesses& operator=(const ChildProcesses&) = delete;
  // Ends everything still running (see EndAll).
  ~ChildProcesses();

  // Programs run as this user and group (setpriv), as they do when a root test sets them.
  void RunAs(uid_t uid, gid_t gid) { user_ = std::pair{uid, gid}; }
  // Output of every program started from now on is appended here.
  void LogTo(std::filesystem::path log) { log_ = std::move(log); }
  // A child of the test that EndAll leaves alone (its X server, ended by its own owner).
  void Spare(pid_t pid) { spare_ = pid; }

  // Starts `args` (looked up on PATH) with exactly `env`; -1 when it cannot be started.
  pid_t Start(std::vector<std::string> args, const std::vector<std::string>& env);
  // Runs `args` to its end: its exit code, or -1 when it fails, dies or is still running after
  // `ms` (then it is killed).
  int Run(std::vector<std::string> args, const std::vector<std::string>& env, int ms = 15000);
  // Waits up to `ms` for a program Start gave; its wait status, or nullopt while it runs on.
  std::optional<int> Wait(pid_t pid, int ms);

  // The live processes (not zombies) running `program`, whoever started them.
  static std::vector<pid_t> Running(const std::filesystem::path& program);

  // Asks `first` (when given) to end with SIGTERM and waits a while for it, then kills every
  // process the test started or adopted, but the spared one, and reaps them.
  void EndAll(pid_t first = -1);

 private:
  std::optional<std::pair<uid_t, gid_t>> user_;
  std::filesystem::path log_;
  pid_t spare_ = -1;
};
