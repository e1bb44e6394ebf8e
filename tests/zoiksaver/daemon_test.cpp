// ZoikSaver under a real screen-saver daemon on a private X server: it runs inside the daemon's
// window, starts on the desktop that was on the screen, and saves everything when the daemon
// ends it. The daemon refuses to run as root, so a test run as root runs it as "nobody".
// Also the settings preview: a small window given with --root --window-id.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "test_root.h"
#include "x_parent_window.h"
#include "x_screen.h"
#include "xvfb.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr std::uint32_t kDesktop = 0x2a7fd4;
constexpr uid_t kNobody = 65534;

template <typename F>
bool WaitFor(F done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return done();
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && access((fs::path(folder) / program).c_str(), X_OK) == 0) return true;
  return false;
}

std::string Text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The log and the population agree and are whole: the last entry is a full statistics block
// of a run the user (or the daemon) ended, and the population file holds that many Zoiklings.
void ExpectSavedWhole(const fs::path& folder) {
  const std::string log = Text(folder / "ZoikStat.dat");
  const std::size_t last = log.rfind("Final Population:     ");
  ASSERT_NE(last, std::string::npos) << log;
  const std::string tail = log.substr(last);
  EXPECT_NE(tail.find("      as Infants:     "), std::string::npos) << log;
  EXPECT_EQ(tail.find("Restarting"), std::string::npos) << log;
  EXPECT_EQ(log.substr(log.size() - 2), "\n\n") << log;
  const int final = std::atoi(tail.c_str() + std::string("Final Population:     ").size());
  const std::string population = Text(folder / "Zoikling.dat");
  ASSERT_FALSE(population.empty());
  EXPECT_EQ(std::atoi(population.c_str()), final);
}

// The share of `pixels` that show the desktop colour.
double DesktopShare(const std::vector<std::uint32_t>& pixels) {
  if (pixels.empty()) return 0;
  return static_cast<double>(std::count(pixels.begin(), pixels.end(), kDesktop)) / static_cast<double>(pixels.size());
}

class UnderDaemon : public FreshRoot {
 protected:
  void SetUp() override {
    FreshRoot::SetUp();
    if (!OnPath("xscreensaver") || !OnPath("xscreensaver-command"))
      GTEST_SKIP() << "the xscreensaver daemon is not installed";
    asRoot_ = geteuid() == 0;
    if (asRoot_ && !OnPath("setpriv")) GTEST_SKIP() << "no setpriv to run the daemon as an unprivileged user";
    // The server must not reset when its last client leaves: the daemon and the saver come and go.
    if (!xvfb_.Start(std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24", {"-noreset"}))
      GTEST_SKIP() << "no Xvfb";
    screen_ = std::make_unique<XScreen>();
    home_ = dir() / "home";
    fs::create_directories(home_);
    fs::create_directories(root());
    // The saver runs as the daemon's user: a copy of it where that user may run it.
    program_ = home_ / "ZoikSaver";
    fs::copy_file(ZOIKSAVER_PROGRAM, program_);
    std::ofstream(home_ / ".xscreensaver") << "mode: one\nselected: 0\ntimeout: 0:30:00\nlock: False\n"
                                              "fade: False\nunfade: False\nsplash: False\n"
                                              "grabDesktopImages: True\nchooseRandomImages: False\n"
                                              "grabVideoFrames: False\n"
                                              "programs: " +
                                                  program_.string() + " -root \\n\n";
    if (asRoot_) {
      chmod(dir().c_str(), 0755);
      for (const auto& entry : fs::recursive_directory_iterator(dir())) chown(entry.path().c_str(), kNobody, kNobody);
      chown(dir().c_str(), kNobody, kNobody);
    }
  }

  void TearDown() override {
    if (daemon_ > 0) {
      kill(daemon_, SIGTERM);
      int status = 0;
      if (!WaitFor([&] { return waitpid(daemon_, &status, WNOHANG) == daemon_; }, 10000)) {
        kill(daemon_, SIGKILL);
        waitpid(daemon_, &status, 0);
      }
    }
    FreshRoot::TearDown();
  }

  fs::path SystemFolder() const { return root() / "drive_c" / "WINDOWS" / "SYSTEM"; }

  // Starts `args` as the daemon's user with its environment; output goes to the test's log.
  pid_t Spawn(std::vector<std::string> args) {
    if (asRoot_) args.insert(args.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
    std::vector<std::string> env = {"HOME=" + home_.string(), "DISPLAY=" + xvfb_.display(), "PATH=/usr/bin:/bin",
                                    "SAVERS_ROOT=" + root().string()};
    if (const char* seed = std::getenv("SAVERS_SEED")) env.push_back(std::string("SAVERS_SEED=") + seed);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (dir() / "daemon.log").string();
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
  }

  // Runs a command to its end; its exit code, or -1 when it fails or takes too long.
  int Run(std::vector<std::string> args, int ms = 15000) {
    const pid_t pid = Spawn(std::move(args));
    if (pid < 0) return -1;
    int status = 0;
    if (!WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, ms)) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The daemon's window that holds the saver's window, as the server shows them.
  struct Nesting {
    XWindowNode daemonWindow;
    XWindowNode saverWindow;
  };
  std::optional<Nesting> SaverInDaemonWindow() const {
    const XWindowNode tree = screen_->Tree();
    for (const auto& top : tree.children) {
      if (top.className != "XScreenSaver" || !top.viewable) continue;
      if (const XWindowNode* saver = FindByClass(top, "OWLScreenSaverClass"); saver && saver->viewable)
        return Nesting{top, *saver};
    }
    return std::nullopt;
  }

  Xvfb xvfb_;
  std::unique_ptr<XScreen> screen_;
  bool asRoot_ = false;
  fs::path home_, program_;
  pid_t daemon_ = -1;
};

TEST_F(UnderDaemon, RunsInItsWindowOnTheDesktopAndSavesWhenDeactivated) {
  // The desktop: a window over the whole screen in one colour.
  XParentWindow desktop;
  ASSERT_TRUE(desktop.Create(kScreenWidth, kScreenHeight, kDesktop));
  ASSERT_TRUE(screen_->Open());

  daemon_ = Spawn({"xscreensaver", "-no-splash"});
  ASSERT_GT(daemon_, 0);
  ASSERT_TRUE(WaitFor(
      [&] {
        return Run({"xscreensaver-command", "-time"}, 5000) == 0;
      },
      20000))
      << "the daemon did not come up\n"
      << Text(dir() / "daemon.log");
  ASSERT_EQ(Run({"xscreensaver-command", "-activate"}), 0);

  // The saver's window is a child of the daemon's window and fills it.
  std::optional<Nesting> nesting;
  ASSERT_TRUE(WaitFor([&] { return (nesting = SaverInDaemonWindow()).has_value(); }, 30000))
      << Text(dir() / "daemon.log");
  EXPECT_EQ(nesting->saverWindow.x, 0);
  EXPECT_EQ(nesting->saverWindow.y, 0);
  EXPECT_EQ(nesting->saverWindow.width, nesting->daemonWindow.width);
  EXPECT_EQ(nesting->saverWindow.height, nesting->daemonWindow.height);
  EXPECT_EQ(FindByClass(screen_->Tree(1), "OWLScreenSaverClass"), nullptr) << "a saver window of its own on the screen";

  // Its first frames show the desktop from before the daemon blanked the screen, with the
  // Zoiklings on it: not the daemon's black.
  double share = 0;
  EXPECT_TRUE(WaitFor(
      [&] {
        share = DesktopShare(screen_->Pixels(0, 0, kScreenWidth, kScreenHeight));
        return share > 0.7;
      },
      20000))
      << "desktop share " << share;

  // It runs in the root's system folder, not in the user's home.
  ASSERT_TRUE(WaitFor([&] { return fs::exists(SystemFolder() / "ZoikStat.dat"); }, 10000));
  EXPECT_FALSE(fs::exists(home_ / "ZoikStat.dat"));

  ASSERT_EQ(Run({"xscreensaver-command", "-deactivate"}), 0);
  EXPECT_TRUE(WaitFor([&] { return !FindByClass(screen_->Tree(), "OWLScreenSaverClass"); }, 20000));
  ASSERT_TRUE(WaitFor([&] { return fs::exists(SystemFolder() / "Zoikling.dat"); }, 20000))
      << Text(dir() / "daemon.log");
  // The population file is renamed into place once whole, after the log's last entry.
  ExpectSavedWhole(SystemFolder());
}

// The daemon's settings preview: the saver stays inside the small window it is given.
TEST_F(UnderDaemon, PreviewStaysInsideTheGivenWindow) {
  XParentWindow preview;
  ASSERT_TRUE(preview.Create(200, 150, 0x000000));
  ASSERT_TRUE(screen_->Open());
  char id[32];
  std::snprintf(id, sizeof id, "0x%lx", preview.id());
  const pid_t saver = Spawn({program_.string(), "--root", "--window-id", id});
  ASSERT_GT(saver, 0);

  ASSERT_TRUE(WaitFor(
      [&] {
        const auto children = preview.Children();
        if (children.size() != 1 || !preview.Viewable(children[0])) return false;
        const auto box = preview.Geometry(children[0]);
        return box && box->x == 0 && box->y == 0 && box->width == 200 && box->height == 150;
      },
      20000))
      << "the saver's window does not fill the preview window";
  EXPECT_EQ(FindByClass(screen_->Tree(1), "OWLScreenSaverClass"), nullptr) << "the saver covers the screen";
  // The Zoiklings crawl inside the preview.
  EXPECT_TRUE(WaitFor(
      [&] {
        const auto pixels = preview.Pixels();
        return std::any_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p != 0; });
      },
      20000));

  // The settings close the preview: the saver ends and saves.
  preview.Destroy();
  int status = 0;
  ASSERT_TRUE(WaitFor([&] { return waitpid(saver, &status, WNOHANG) == saver; }, 20000))
      << "the saver outlived its window";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ExpectSavedWhole(SystemFolder());
}

}  // namespace
