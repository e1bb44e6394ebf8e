/*
 * Spawns programs for a test, waits for them with a time limit and finally clears away the whole
 * process tree. Making the test a subreaper hands it orphaned descendants, so the walk over /proc
 * from its own pid still reaches them. User, log and spared pid are shared state that must be set
 * before the calls they are to affect. A pid whose status Wait has returned is already reaped and
 * must not be waited for again.
 */
#include "child_processes.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>

#include "wait.h"

namespace fs = std::filesystem;

namespace {

// Every process's parent, from /proc.
std::map<pid_t, pid_t> Parents() {
  std::map<pid_t, pid_t> parents;
  for (const auto& entry : fs::directory_iterator("/proc", fs::directory_options::skip_permission_denied)) {
    const std::string name = entry.path().filename();
    // Only all-digit names in /proc are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // A process may end between the folder listing and this read; it is then left out.
    if (!std::getline(stat, line)) continue;
    // "pid (command) state ppid ...": the command may hold blanks and parentheses.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2) continue;
    parents[static_cast<pid_t>(std::stoi(name))] = static_cast<pid_t>(parent);
  }
  return parents;
}

// This process's descendants but `spare` and its own, children before theirs.
std::vector<pid_t> Descendants(pid_t spare) {
  const auto parents = Parents();
  std::vector<pid_t> found;
  std::set<pid_t> known = {getpid()};
  // The map is ordered by pid, and a child can have a lower pid than its parent. Passes repeat
  // until one adds nothing, so such a child is found a round later.
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, parent] : parents) {
      // The spared process never enters `known`, so its own children are not collected either.
      if (pid == spare || known.count(parent) == 0 || known.count(pid) != 0) continue;
      known.insert(pid);
      found.push_back(pid);
      grew = true;
    }
  }
  return found;
}

}  // namespace

ChildProcesses::ChildProcesses() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

ChildProcesses::~ChildProcesses() { EndAll(); }

pid_t ChildProcesses::Start(std::vector<std::string> args, const std::vector<std::string>& env) {
  if (user_) {
    // Goes in before the argument pointers are taken, since inserting moves the strings; setpriv
    // then becomes the program looked up on PATH.
    args.insert(args.begin(), {"setpriv", "--reuid=" + std::to_string(user_->first),
                               "--regid=" + std::to_string(user_->second), "--clear-groups", "--"});
  }
  std::vector<std::string> vars = env;
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  const std::string log = log_.empty() ? "/dev/null" : log_.string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // Errors share the descriptor opened for output, so both append to one log in order.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

std::optional<int> ChildProcesses::Wait(pid_t pid, int ms) {
  int status = 0;
  // WNOHANG keeps each poll from blocking, so the time limit holds.
  if (!support::WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, ms)) return std::nullopt;
  return status;
}

int ChildProcesses::Run(std::vector<std::string> args, const std::vector<std::string>& env, int ms) {
  const pid_t pid = Start(std::move(args), env);
  if (pid < 0) return -1;
  const auto status = Wait(pid, ms);
  if (!status) {
    kill(pid, SIGKILL);
    // Reaps the killed child, which would otherwise stay a zombie.
    waitpid(pid, nullptr, 0);
    return -1;
  }
  return WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

std::vector<pid_t> ChildProcesses::Running(const fs::path& program) {
  std::vector<pid_t> found;
  std::error_code ec;
  const fs::path wanted = fs::canonical(program, ec);
  if (ec) return found;
  for (const auto& entry : fs::directory_iterator("/proc", fs::directory_options::skip_permission_denied)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A zombie, or a process gone meanwhile, has no executable to read.
    const fs::path exe = fs::read_symlink(entry.path() / "exe", ec);
    if (!ec && exe == wanted) found.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return found;
}

void ChildProcesses::EndAll(pid_t first) {
  if (first > 0) {
    kill(first, SIGTERM);
    if (!Wait(first, 10000)) kill(first, SIGKILL);
  }
  // Killed processes leave children that the test adopts: sweep until nothing is left.
  support::WaitUntil(
      [&] {
        bool any = false;
        for (const pid_t pid : Descendants(spare_)) {
          any = true;
          kill(pid, SIGKILL);
          // May come too early to reap. The process then still shows in /proc, and the next sweep
          // tries again; only a sweep that finds nothing ends the loop.
          waitpid(pid, nullptr, WNOHANG);
        }
        return !any;
      },
      10000);
}
