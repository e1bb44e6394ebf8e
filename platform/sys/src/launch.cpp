/*
 * Resolves a program name to an executable path, starts it as a child process and reaps that
 * child. Both ways of starting share one spawn helper and differ in who waits: a detached thread
 * that discards the result, or the caller, which polls until a deadline. Waiting matters in both,
 * because the kernel keeps an ended child's entry until its parent collects it.
 */
#include "launch.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace layer::sys {
namespace {

std::optional<pid_t> Spawn(const std::vector<std::string>& args) {
  if (args.empty()) return std::nullopt;
  const auto program = FindOnPath(args[0]);
  if (!program) return std::nullopt;
  std::vector<char*> argv;
  // The pointers borrow from args, which outlives the spawn call. argv[0] stays the name as given,
  // while the resolved path decides what runs.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, program->c_str(), nullptr, nullptr, argv.data(), environ) != 0) return std::nullopt;
  return pid;
}

}  // namespace

std::optional<std::string> FindOnPath(const std::string& name) {
  if (name.find('/') != std::string::npos)
    return ::access(name.c_str(), X_OK) == 0 ? std::optional(name) : std::nullopt;
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const std::string dir(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    // An empty entry, which a shell reads as the current folder, is skipped: "/usr/bin::/bin"
    // tries two folders.
    if (dir.empty()) continue;
    const std::string candidate = dir + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

bool StartDetached(const std::vector<std::string>& args) {
  const auto pid = Spawn(args);
  if (!pid) return false;
  std::thread([p = *pid] { ::waitpid(p, nullptr, 0); }).detach();  // never left a zombie
  return true;
}

std::optional<int> RunAndWait(const std::vector<std::string>& args, int timeoutMs) {
  const auto pid = Spawn(args);
  if (!pid) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  for (;;) {
    // Polled before the deadline check, so a child that has already ended yields its exit code
    // even with a timeout of 0. One ended by a signal gives nullopt.
    const pid_t r = ::waitpid(*pid, &status, WNOHANG);
    if (r == *pid) return WIFEXITED(status) ? std::optional(WEXITSTATUS(status)) : std::nullopt;
    if (r < 0) return std::nullopt;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(*pid, SIGKILL);
      ::waitpid(*pid, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace layer::sys
