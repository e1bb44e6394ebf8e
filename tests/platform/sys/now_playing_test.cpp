// What the desktop's media player plays, asked on a private session bus with fixture players.

#include "layer/now_playing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using layer::sys::NowPlaying;
using layer::sys::QueryNowPlaying;

// Searches PATH for the program and discards its error output. With stdoutFd left at -1 the child
// keeps this process's standard output. The arguments are taken by value so that argv can point
// into them until the spawn returns.
pid_t Spawn(std::vector<std::string> args, int stdoutFd = -1) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void Stop(pid_t pid) {
  // The guard matters: kill with -1 would signal every process this user may signal, and 0 the
  // test's own group. Waiting afterwards leaves no zombie behind.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// A session bus of the test's own, with DBUS_SESSION_BUS_ADDRESS pointing at it.
class PrivateBus : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS")) saved_ = a;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    daemon_ = Spawn({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, fds[1]);
    // The daemon has its own copy of the write end. Closing this one lets the read loop below see
    // the end of the pipe if the daemon exits without printing an address.
    close(fds[1]);
    if (daemon_ <= 0) {
      close(fds[0]);
      GTEST_SKIP() << "dbus-daemon is not installed";
    }
    std::string address;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') address.push_back(c);
    close(fds[0]);
    ASSERT_FALSE(address.empty());
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  }
  void TearDown() override {
    // Players go first, while the bus they are connected to still runs.
    for (pid_t p : players_) Stop(p);
    Stop(daemon_);
    if (saved_.empty())
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
      setenv("DBUS_SESSION_BUS_ADDRESS", saved_.c_str(), 1);
  }
  void StartPlayer(const std::string& name, const std::string& status, const std::string& title,
                   const std::string& artists, const std::string& album) {
    const pid_t pid = Spawn({MPRIS_PLAYER_FIXTURE, name, status, title, artists, album});
    ASSERT_GT(pid, 0);
    // Recorded so that TearDown can stop it. The player may not be on the bus yet when this
    // returns.
    players_.push_back(pid);
  }
  // Asks up to 200 times, 25 ms apart, because a player needs time to appear. If the title never
  // comes, the last answer is returned and the caller's comparison fails.
  static NowPlaying WaitFor(const std::string& title) {
    NowPlaying now;
    for (int n = 0; n < 200; ++n) {
      now = QueryNowPlaying();
      if (now.title == title) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return now;
  }

  pid_t daemon_ = -1;
  std::vector<pid_t> players_;
  std::string saved_;
};

TEST_F(PrivateBus, ThePlayingPlayersTitlesInLatin1) {
  EXPECT_EQ(QueryNowPlaying(), NowPlaying{}) << "no player yet";
  // The paused player starts first and also sorts first by name, so picking the other one has to
  // rest on its status.
  StartPlayer("paused", "Paused", "Not this", "Nobody", "Nothing");
  StartPlayer("zplaying", "Playing", "Caf\xc3\xa9 \xe2\x99\xab", "First|Second", "Album");
  const NowPlaying now = WaitFor("Caf\xe9 ?");
  EXPECT_EQ(now.title, "Caf\xe9 ?");  // e-acute kept, a note outside Latin-1 becomes '?'
  EXPECT_EQ(now.artist, "First, Second");
  EXPECT_EQ(now.album, "Album");
}

TEST_F(PrivateBus, NothingPlayingGivesEmptyLines) {
  StartPlayer("stopped", "Stopped", "Title", "Artist", "Album");
  // An empty answer is also what comes before the player appears, so there is nothing to poll for
  // and a fixed pause has to do.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(QueryNowPlaying(), NowPlaying{});
}

TEST(NowPlaying, NoSessionBusGivesEmptyLinesAtOnce) {
  const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string keep = saved ? saved : "";
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string keepRuntime = runtime ? runtime : "";
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  // D-Bus clients can fall back to a bus socket in the runtime directory, so that is pointed at a
  // missing path as well.
  setenv("XDG_RUNTIME_DIR", "/nonexistent", 1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(QueryNowPlaying(), NowPlaying{});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  if (saved) setenv("DBUS_SESSION_BUS_ADDRESS", keep.c_str(), 1);
  if (runtime)
    setenv("XDG_RUNTIME_DIR", keepRuntime.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
