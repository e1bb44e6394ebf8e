// ZoikSaver under a real screen-saver daemon on a private X server: it runs inside the daemon's
// window, starts on the desktop that was on the screen, and saves everything when the daemon
// ends it. The daemon refuses to run as root, so a test run as root runs it as "nobody".
// Also the settings preview: a small window given with --root --window-id.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "program.h"
#include "sanitizer_options.h"
#include "test_root.h"
#include "wait.h"
#include "x_parent_window.h"
#include "x_screen.h"
#include "xvfb.h"

namespace fs = std::filesystem;

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr std::uint32_t kDesktop = 0x2a7fd4;
constexpr uid_t kNobody = 65534;

using support::OnPath;
using support::WaitUntil;

// The log and the population agree and are whole: the last entry is a full statistics block
// of a run the user (or the daemon) ended, and the population file holds that many Zoiklings.
void ExpectSavedWhole(const fs::path& folder) {
  const std::string log = support::ReadText(folder / "ZoikStat.dat");
  const std::size_t last = log.rfind("Final Population:     ");
  ASSERT_NE(last, std::string::npos) << log;
  const std::string tail = log.substr(last);
  EXPECT_NE(tail.find("      as Infants:     "), std::string::npos) << log;
  EXPECT_EQ(tail.find("Restarting"), std::string::npos) << log;
  EXPECT_EQ(log.substr(log.size() - 2), "\n\n") << log;
  const int final = std::atoi(tail.c_str() + std::string("Final Population:     ").size());
  const std::string population = support::ReadText(folder / "Zoikling.dat");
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
    if (daemon_ != nullptr) {
      daemon_->Signal(SIGTERM);
      WaitUntil([&] { return !daemon_->Running(); }, 10000);
      daemon_.reset();  // killed if it is still there
    }
    FreshRoot::TearDown();
  }

  fs::path SystemFolder() const { return root() / "drive_c" / "WINDOWS" / "SYSTEM"; }

  // Starts `args` as the daemon's user with its environment; output goes to the test's log.
  std::unique_ptr<support::RunningProgram> Spawn(std::vector<std::string> args) {
    if (asRoot_) args.insert(args.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
    support::ProgramRun run{.program = args[0],
                            .args = std::vector<std::string>(args.begin() + 1, args.end()),
                            .env = {{"HOME", home_.string()},
                                    {"DISPLAY", xvfb_.display()},
                                    {"PATH", "/usr/bin:/bin"},
                                    {"SAVERS_ROOT", root().string()}},
                            .cleanEnvironment = true,
                            .logs = false,
                            .outputFile = dir() / "daemon.log"};
    if (const char* seed = std::getenv("SAVERS_SEED")) run.env["SAVERS_SEED"] = seed;
    for (auto& [name, value] : support::SanitizerOptions(asRoot_, home_)) run.env[name] = value;
    auto program = std::make_unique<support::RunningProgram>(std::move(run));
    return program->started() ? std::move(program) : nullptr;
  }

  // Runs a command to its end; its exit code, or -1 when it fails or takes too long.
  int Run(std::vector<std::string> args, int ms = 15000) {
    const auto program = Spawn(std::move(args));
    return program != nullptr ? program->Wait(ms).exitCode : -1;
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
  std::unique_ptr<support::RunningProgram> daemon_;
};

TEST_F(UnderDaemon, RunsInItsWindowOnTheDesktopAndSavesWhenDeactivated) {
  // The desktop: a window over the whole screen in one colour.
  XParentWindow desktop;
  ASSERT_TRUE(desktop.Create(kScreenWidth, kScreenHeight, kDesktop));
  ASSERT_TRUE(screen_->Open());

  daemon_ = Spawn({"xscreensaver", "-no-splash"});
  ASSERT_NE(daemon_, nullptr);
  ASSERT_TRUE(WaitUntil(
      [&] {
        return Run({"xscreensaver-command", "-time"}, 5000) == 0;
      },
      20000))
      << "the daemon did not come up\n"
      << support::ReadText(dir() / "daemon.log");
  ASSERT_EQ(Run({"xscreensaver-command", "-activate"}), 0);

  // The saver's window is a child of the daemon's window and fills it.
  std::optional<Nesting> nesting;
  ASSERT_TRUE(WaitUntil([&] { return (nesting = SaverInDaemonWindow()).has_value(); }, 30000))
      << support::ReadText(dir() / "daemon.log");
  EXPECT_EQ(nesting->saverWindow.x, 0);
  EXPECT_EQ(nesting->saverWindow.y, 0);
  EXPECT_EQ(nesting->saverWindow.width, nesting->daemonWindow.width);
  EXPECT_EQ(nesting->saverWindow.height, nesting->daemonWindow.height);
  EXPECT_EQ(FindByClass(screen_->Tree(1), "OWLScreenSaverClass"), nullptr) << "a saver window of its own on the screen";

  // Its first frames show the desktop from before the daemon blanked the screen, with the
  // Zoiklings on it: not the daemon's black.
  double share = 0;
  EXPECT_TRUE(WaitUntil(
      [&] {
        share = DesktopShare(screen_->Pixels(0, 0, kScreenWidth, kScreenHeight));
        return share > 0.7;
      },
      20000))
      << "desktop share " << share;

  // It runs in the root's system folder, not in the user's home.
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(SystemFolder() / "ZoikStat.dat"); }, 10000));
  EXPECT_FALSE(fs::exists(home_ / "ZoikStat.dat"));

  ASSERT_EQ(Run({"xscreensaver-command", "-deactivate"}), 0);
  EXPECT_TRUE(WaitUntil([&] { return !FindByClass(screen_->Tree(), "OWLScreenSaverClass"); }, 20000));
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(SystemFolder() / "Zoikling.dat"); }, 20000))
      << support::ReadText(dir() / "daemon.log");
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
  const auto saver = Spawn({program_.string(), "--root", "--window-id", id});
  ASSERT_NE(saver, nullptr);

  ASSERT_TRUE(WaitUntil(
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
  EXPECT_TRUE(WaitUntil(
      [&] {
        const auto pixels = preview.Pixels();
        return std::any_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p != 0; });
      },
      20000));

  // The settings close the preview: the saver ends and saves.
  preview.Destroy();
  const support::ProgramResult run = saver->Wait(20000);
  ASSERT_TRUE(run.ended) << "the saver outlived its window";
  EXPECT_EQ(run.exitCode, 0) << support::ReadText(dir() / "daemon.log");
  ExpectSavedWhole(SystemFolder());
}

}  // namespace
