/*
 * Runs an X server as a child process for the lifetime of one object. Start spawns it, reads the
 * display number it chose through a pipe, and only then changes the environment. The destructor
 * undoes the environment first and then stops the child. display_ stays empty until Start
 * succeeds, so it also tells whether there is anything to restore.
 */
#pragma once
// A private X server for one test: Xvfb on a display number it picks itself (-displayfd), with
// DISPLAY pointing at it and Qt's offscreen platform switched off while the test runs.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

class Xvfb {
 public:
  Xvfb() = default;
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  ~Xvfb() {
    if (!display_.empty()) {
      Restore("DISPLAY", savedDisplay_);
      Restore("QT_QPA_PLATFORM", savedPlatform_);
    }
    // Also needed when Start spawned the server but got no number: display_ is empty then, but the
    // child still has to be ended and reaped.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  // False when Xvfb is not installed or does not come up. `screen` is Xvfb's WxHxDepth; `extra`
  // are further server options.
  bool Start(const std::string& screen = "1024x768x24", const std::vector<std::string>& extra = {}) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, a server that exits early gives end of file here instead
    // of a wait until the timeout.
    close(fds[1]);
    if (rc != 0) {
      // Keeps the destructor from signalling a process that was never started.
      pid_ = -1;
      close(fds[0]);
      return false;
    }
    std::string number;
    // Takes one character at a time up to the newline, so "99\n" gives "99". The 15 seconds apply
    // to each wait.
    for (;;) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 15000) <= 0) break;
      char c = 0;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number.push_back(c);
    }
    close(fds[0]);
    if (number.empty()) return false;
    savedDisplay_ = Get("DISPLAY");
    display_ = ":" + number;
    savedPlatform_ = Get("QT_QPA_PLATFORM");
    setenv("DISPLAY", display_.c_str(), 1);
    unsetenv("QT_QPA_PLATFORM");
    return true;
  }

  const std::string& display() const { return display_; }

 private:
  static std::optional<std::string> Get(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  static void Restore(const char* name, const std::optional<std::string>& value) {
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }

  pid_t pid_ = -1;
  std::string display_;
  // No value means the variable was unset, which differs from set but empty.
  std::optional<std::string> savedDisplay_, savedPlatform_;
};
