// The three savers under the real XScreenSaver daemon on a private X server, installed and
// configured as a user would (scripts/install into ~/.local, its printed programs: block, each
// started with -root): the daemon runs each in turn, it draws, and when the
// daemon ends it the process is gone and what the saver keeps is saved whole. The same under
// the MATE screen saver, after scripts/install as root. Then each in a settings preview: a
// small window given by -window-id or XSCREENSAVER_WINDOW, ended by SIGTERM. XScreenSaver
// refuses to run as root, so a test run as root runs it (and so the savers) as "nobody".

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "child_processes.h"
#include "program.h"
#include "read_file.h"
#include "sanitizer_options.h"
#include "test_root.h"
#include "wait.h"
#include "x_parent_window.h"
#include "x_screen.h"
#include "xvfb.h"

namespace fs = std::filesystem;

namespace {

using support::OnPath;

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
// The desktop under the daemon, and the preview window before a saver draws: one colour.
constexpr std::uint32_t kDesktop = 0x2a7fd4;
constexpr uid_t kNobody = 65534;
// How long a saver may take to show its first picture: a sanitizer build of it, its desktop
// snapshot taken first, starts slowly on a busy machine.
constexpr int kStartMs = 60000;
constexpr gid_t kNoGroup = 65534;

bool Uniform(const std::vector<std::uint32_t>& pixels) {
  return !pixels.empty() && std::all_of(pixels.begin(), pixels.end(), [&](std::uint32_t p) { return p == pixels[0]; });
}

std::string Hex(unsigned long id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", id);
  return text;
}

// ---- What each saver keeps when it ends ----

// The palette saver keeps nothing of a run: its settings change only in its configuration.
void NothingToKeep(const fs::path&) {}

// Quor30's population: a count and that many 534-byte records of biots.
void PopulationWhole(const fs::path& system) {
  const std::string data = support::ReadText(system / "quor30.dat");
  ASSERT_GE(data.size(), 4u) << "no population saved";
  std::uint32_t count = 0;
  for (int i = 3; i >= 0; --i) count = (count << 8) | static_cast<unsigned char>(data[static_cast<std::size_t>(i)]);
  EXPECT_GE(count, 1u);
  EXPECT_EQ(data.size(), 4u + 534u * count);
}

// ZoikSaver's log ends with the full statistics of a run that was ended, and the population
// file holds as many Zoiklings as that last entry says.
void ZoiklingsWhole(const fs::path& system) {
  const std::string log = support::ReadText(system / "ZoikStat.dat");
  const std::string mark = "Final Population:     ";
  const std::size_t last = log.rfind(mark);
  ASSERT_NE(last, std::string::npos) << log;
  EXPECT_NE(log.find("      as Infants:     ", last), std::string::npos) << log;
  const std::string population = support::ReadText(system / "Zoikling.dat");
  ASSERT_FALSE(population.empty());
  EXPECT_EQ(std::atoi(population.c_str()), std::atoi(log.c_str() + last + mark.size()));
}

struct SaverCase {
  const char* title;    // its name in the daemon's list
  const char* program;  // as built and installed
  const char* built;    // the built program
  const char* keeps;    // the file its end writes, not there before (null: none)
  void (*expectKept)(const fs::path& systemFolder);
};

const SaverCase kSavers[] = {
    {"Orumatic", "Oruma.SCR", ORUMA_PROGRAM, nullptr, NothingToKeep},
    {"Quorvel 3", "Quor30.scr", QUOR30_PROGRAM, "quor30.dat", PopulationWhole},
    {"ZoikSaver", "ZoikSaver", ZOIKSAVER_PROGRAM, "Zoikling.dat", ZoiklingsWhole},
};

// A private X server whose screen shows one colour, and the savers' programs.
class OnPrivateScreen : public FreshRoot {
 protected:
  void SetUp() override {
    FreshRoot::SetUp();
    // The server must not reset when its last client leaves: daemons and savers come and go.
    if (!xvfb_.Start(std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24", {"-noreset"}))
      GTEST_SKIP() << "no Xvfb";
    screen_ = std::make_unique<XScreen>();
    children_.Spare(xvfb_.pid());
    children_.LogTo(dir() / "programs.log");
    home_ = dir() / "home";
    fs::create_directories(home_);
  }

  void TearDown() override {
    children_.EndAll(daemon_);
    FreshRoot::TearDown();
  }

  // What the programs see: nothing of the test's own environment but what they need, and the
  // sanitizers' options.
  std::vector<std::string> Environment() const {
    std::vector<std::string> env = {"HOME=" + home_.string(), "DISPLAY=" + xvfb_.display(), "PATH=/usr/bin:/bin",
                                    "SAVERS_ROOT=" + root().string(),
                                    "XDG_RUNTIME_DIR=" + (home_ / "runtime").string()};
    for (const auto& [name, value] : support::SanitizerOptions(asOther_, home_)) env.push_back(name + "=" + value);
    return env;
  }

  // The home folder's session folder, private as a session's is.
  void MakeRuntimeFolder() {
    fs::create_directories(home_ / "runtime");
    chmod((home_ / "runtime").c_str(), 0700);
  }

  std::vector<std::uint32_t> Screen() const { return screen_->Pixels(0, 0, kScreenWidth, kScreenHeight); }

  // The screen shows a picture (not one colour) and then another.
  void ExpectDrawingThatChanges() const {
    std::vector<std::uint32_t> first;
    ASSERT_TRUE(support::WaitUntil(
        [&] {
          first = Screen();
          return !Uniform(first);
        },
        kStartMs))
        << "the screen shows one colour\n"
        << Log();
    EXPECT_TRUE(support::WaitUntil([&] { return Screen() != first; }, 10000)) << "the picture stands still";
  }

  // The classes of the viewable windows at the top of the screen that are neither the daemon's
  // nor `allowed`: a saver that opened a window of its own.
  std::string Strangers(unsigned long allowed) const {
    std::string found;
    for (const auto& top : screen_->Tree(1).children)
      if (top.viewable && top.id != allowed && top.className != "XScreenSaver") found += " '" + top.className + "'";
    return found;
  }

  fs::path SystemFolder() const { return root() / "drive_c" / "WINDOWS" / "SYSTEM"; }
  std::string Log() const { return support::ReadText(dir() / "programs.log"); }

  Xvfb xvfb_;
  std::unique_ptr<XScreen> screen_;
  ChildProcesses children_;
  fs::path home_;
  pid_t daemon_ = -1;
  bool asOther_ = false;  // the programs run as "nobody"
};

// ---- Under the daemon ----

class UnderXScreenSaver : public OnPrivateScreen {
 protected:
  void SetUp() override {
    OnPrivateScreen::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!OnPath("xscreensaver") || !OnPath("xscreensaver-command"))
      GTEST_SKIP() << "the xscreensaver daemon is not installed (scripts/setup installs it)";
    asOther_ = geteuid() == 0;
    if (asOther_ && !OnPath("setpriv")) GTEST_SKIP() << "no setpriv to run the daemon as an unprivileged user";
    // The savers installed into the home folder as a user installs them (the links for the MATE
    // screen saver go to a folder of the test's own), and listed with the block the install
    // prints. The install writes into the build folder: it runs as the test's user, and then
    // everything goes to the daemon's.
    ASSERT_EQ(children_.Run({"bash", SAVERS_SOURCE_DIR "/scripts/install", Prefix().string()},
                            {"HOME=" + home_.string(), "PATH=/usr/bin:/bin", "BUILD_DIR=" SAVERS_BUILD_DIR,
                             "SAVERS_INSTALL_NO_BUILD=1", "SAVERS_ENGINE_DIR=" + (dir() / "engine").string()},
                            120000),
              0)
        << Log();
    const std::string printed = Log();
    const std::size_t start = printed.find("\nprograms:");
    ASSERT_NE(start, std::string::npos) << "the install printed no programs: block\n" << printed;
    const std::size_t end = printed.find("\\n\n", printed.find("ZoikSaver", start));
    ASSERT_NE(end, std::string::npos) << printed;
    const std::string programs = printed.substr(start + 1, end + 2 - (start + 1));
    for (const SaverCase& saver : kSavers)
      ASSERT_NE(programs.find(Program(saver).string() + " -root"), std::string::npos) << programs;
    std::ofstream(home_ / ".xscreensaver") << "mode: one\nselected: 0\ntimeout: 0:30:00\ncycle: 0:00:00\n"
                                              "lock: False\nfade: False\nunfade: False\nsplash: False\n"
                                              "grabDesktopImages: True\nchooseRandomImages: False\n"
                                              "grabVideoFrames: False\n"
                                           << programs << "\n";
    MakeRuntimeFolder();
    HandOver();
    if (asOther_) children_.RunAs(kNobody, kNoGroup);
  }

  // Run as root, everything in the test's folder goes to the user the programs run as.
  void HandOver() const {
    if (!asOther_) return;
    chmod(dir().c_str(), 0755);
    chown(dir().c_str(), kNobody, kNoGroup);
    for (const auto& entry : fs::recursive_directory_iterator(dir())) chown(entry.path().c_str(), kNobody, kNoGroup);
  }

  int Command(const std::string& what) { return children_.Run({"xscreensaver-command", what}, Environment()); }
  int Command(const std::string& what, const std::string& argument) {
    return children_.Run({"xscreensaver-command", what, argument}, Environment());
  }

  fs::path Prefix() const { return home_ / ".local"; }
  fs::path Program(const SaverCase& saver) const { return Prefix() / "bin" / saver.program; }
};

TEST_F(UnderXScreenSaver, RunsEachSaverInTurnAndEachSavesWhenTheDaemonEndsIt) {
  XParentWindow desktop;
  ASSERT_TRUE(desktop.Create(kScreenWidth, kScreenHeight, kDesktop));
  ASSERT_TRUE(screen_->Open());
  ASSERT_TRUE(Uniform(Screen()));

  daemon_ = children_.Start({"xscreensaver", "-no-splash", "-verbose"}, Environment());
  ASSERT_GT(daemon_, 0);
  ASSERT_TRUE(support::WaitUntil([&] { return Command("-time") == 0; }, 20000)) << "the daemon did not come up\n"
                                                                                << Log();

  for (std::size_t i = 0; i < std::size(kSavers); ++i) {
    const SaverCase& saver = kSavers[i];
    SCOPED_TRACE(saver.program);
    ASSERT_EQ(Command("-select", std::to_string(i + 1)), 0) << Log();
    ASSERT_TRUE(support::WaitUntil([&] { return ChildProcesses::Running(Program(saver)).size() == 1; }, 20000))
        << "the daemon did not start it\n"
        << Log();

    // It draws, and goes on drawing, in the daemon's window rather than a window of its own.
    ASSERT_NO_FATAL_FAILURE(ExpectDrawingThatChanges());
    EXPECT_EQ(Strangers(desktop.id()), "");
    if (saver.keeps != nullptr) {
      EXPECT_FALSE(fs::exists(SystemFolder() / saver.keeps)) << "kept before its end";
    }

    ASSERT_EQ(Command("-deactivate"), 0);
    EXPECT_TRUE(support::WaitUntil([&] { return ChildProcesses::Running(Program(saver)).empty(); }, 20000))
        << "it outlived the daemon's end of it";
    EXPECT_TRUE(support::WaitUntil(
        [&] {
          const auto pixels = Screen();
          return Uniform(pixels) && pixels[0] == kDesktop;
        },
        10000))
        << "the desktop is not shown again";
    saver.expectKept(SystemFolder());
    // Every file is renamed into place whole: no temporary file is left beside it.
    for (const auto& entry : fs::directory_iterator(SystemFolder()))
      EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  }
}

// ---- Under the MATE screen saver ----

// It runs only programs in its engine folders: the suite is installed as a user installs it, as
// root, which links the savers into XScreenSaver's hack folder, and uninstalled at the end. It
// passes the savers only a few variables (HOME among them), so they keep their files in the
// root under HOME.
class UnderMateScreenSaver : public OnPrivateScreen {
 protected:
  static constexpr const char* kEngine = "/usr/libexec/xscreensaver";

  void SetUp() override {
    OnPrivateScreen::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!OnPath("mate-screensaver") || !OnPath("mate-screensaver-command") || !OnPath("dbus-daemon"))
      GTEST_SKIP() << "the MATE screen saver is not installed (scripts/setup installs it)";
    if (geteuid() != 0) GTEST_SKIP() << "only root may link the savers into " << kEngine;
    prefix_ = dir() / "prefix";
    ASSERT_EQ(
        children_.Run({"bash", SAVERS_SOURCE_DIR "/scripts/install", prefix_.string()}, InstallEnvironment(), 120000),
        0)
        << Log();
    installed_ = true;
    for (const SaverCase& saver : kSavers) {
      std::error_code ec;
      if (fs::canonical(Link(saver), ec) != fs::canonical(prefix_ / "bin" / saver.program, ec))
        GTEST_SKIP() << kEngine << " holds another install's links";
    }
    MakeRuntimeFolder();
    const fs::path bus = home_ / "bus";
    ASSERT_GT(
        children_.Start({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + bus.string()}, Environment()),
        0);
    ASSERT_TRUE(support::WaitUntil([&] { return fs::exists(bus); }, 20000)) << Log();
  }

  void TearDown() override {
    children_.EndAll(daemon_);
    daemon_ = -1;
    if (installed_) {
      EXPECT_EQ(children_.Run({"bash", SAVERS_SOURCE_DIR "/scripts/uninstall", prefix_.string()}, InstallEnvironment()),
                0);
      for (const SaverCase& saver : kSavers) EXPECT_FALSE(fs::is_symlink(Link(saver))) << "uninstall left a link";
    }
    OnPrivateScreen::TearDown();
  }

  std::vector<std::string> InstallEnvironment() const {
    return {"HOME=" + home_.string(), "PATH=/usr/bin:/bin", "BUILD_DIR=" SAVERS_BUILD_DIR, "SAVERS_INSTALL_NO_BUILD=1"};
  }
  // The session of a MATE user: its bus, its menus' data folders, its settings in a key file.
  std::vector<std::string> MateEnvironment() const {
    std::vector<std::string> env = Environment();
    env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + (home_ / "bus").string());
    env.push_back("XDG_DATA_DIRS=" + (prefix_ / "share").string() + ":/usr/share");
    env.push_back("XDG_CURRENT_DESKTOP=MATE");
    env.push_back("XDG_CONFIG_HOME=" + (home_ / ".config").string());
    env.push_back("GSETTINGS_BACKEND=keyfile");
    return env;
  }
  // The screen saver's settings: one theme, its entry's name less ".desktop", and no lock.
  void Choose(const std::string& entry) const {
    const fs::path settings = home_ / ".config" / "glib-2.0" / "settings";
    fs::create_directories(settings);
    std::ofstream(settings / "keyfile") << "[org/mate/screensaver]\nmode='single'\nthemes=['screensavers-" << entry
                                        << "']\nlock-enabled=false\nidle-activation-enabled=false\n";
  }
  int Command(const std::string& what) { return children_.Run({"mate-screensaver-command", what}, MateEnvironment()); }

  static fs::path Link(const SaverCase& saver) {
    std::string name = saver.program;
    name = name == "Oruma.SCR" ? "savers-oruma" : name == "Quor30.scr" ? "savers-quor30" : "savers-zoiksaver";
    return fs::path(kEngine) / name;
  }
  fs::path KeptFolder() const { return home_ / ".local" / "share" / "savers" / "drive_c" / "WINDOWS" / "SYSTEM"; }

  fs::path prefix_;
  bool installed_ = false;
};

TEST_F(UnderMateScreenSaver, RunsEachSaverItsInstallListsAndEachSavesWhenItEnds) {
  XParentWindow desktop;
  ASSERT_TRUE(desktop.Create(kScreenWidth, kScreenHeight, kDesktop));
  ASSERT_TRUE(screen_->Open());
  for (const SaverCase& saver : kSavers) {
    SCOPED_TRACE(saver.program);
    Choose(Link(saver).filename().string());
    daemon_ = children_.Start({"mate-screensaver", "--no-daemon"}, MateEnvironment());
    ASSERT_GT(daemon_, 0);
    ASSERT_TRUE(support::WaitUntil([&] { return Command("--query") == 0; }, 20000)) << "the daemon did not come up\n"
                                                                                    << Log();
    ASSERT_EQ(Command("--activate"), 0);
    const fs::path program = prefix_ / "bin" / saver.program;
    ASSERT_TRUE(support::WaitUntil([&] { return ChildProcesses::Running(program).size() == 1; }, 20000))
        << "the daemon did not start it\n"
        << Log();
    ASSERT_NO_FATAL_FAILURE(ExpectDrawingThatChanges());

    ASSERT_EQ(Command("--deactivate"), 0);
    EXPECT_TRUE(support::WaitUntil([&] { return ChildProcesses::Running(program).empty(); }, 20000))
        << "it outlived the daemon's end of it";
    saver.expectKept(KeptFolder());
    kill(daemon_, SIGTERM);  // the bus stays for the next daemon
    EXPECT_TRUE(children_.Wait(daemon_, 20000).has_value());
    daemon_ = -1;
  }
}

// ---- In a settings preview ----

struct PreviewCase {
  const SaverCase* saver;
  bool viaVariable;  // "-root" and the window in XSCREENSAVER_WINDOW, else "-window-id ID"
};

void PrintTo(const PreviewCase& c, std::ostream* os) {
  *os << c.saver->program << (c.viaVariable ? " XSCREENSAVER_WINDOW" : " -window-id");
}

class InPreview : public OnPrivateScreen, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(InPreview, DrawsInsideTheGivenWindowAndEndsOnSigterm) {
  constexpr int kWidth = 200, kHeight = 150;
  XParentWindow preview;
  ASSERT_TRUE(preview.Create(kWidth, kHeight, kDesktop));
  ASSERT_TRUE(screen_->Open());
  MakeRuntimeFolder();
  const PreviewCase& c = GetParam();
  std::vector<std::string> env = Environment();
  std::vector<std::string> args = {c.saver->built, "-window-id", Hex(preview.id())};
  if (c.viaVariable) {
    env.push_back("XSCREENSAVER_WINDOW=" + Hex(preview.id()));
    args = {c.saver->built, "-root"};
  }
  const pid_t saver = children_.Start(args, env);
  ASSERT_GT(saver, 0);

  EXPECT_TRUE(support::WaitUntil(
      [&] {
        const auto children = preview.Children();
        if (children.size() != 1 || !preview.Viewable(children[0])) return false;
        const auto box = preview.Geometry(children[0]);
        return box && box->x == 0 && box->y == 0 && box->width == kWidth && box->height == kHeight;
      },
      kStartMs))
      << "its window does not fill the preview window\n"
      << Log();
  EXPECT_TRUE(support::WaitUntil([&] { return !Uniform(preview.Pixels()); }, kStartMs)) << "nothing drawn\n" << Log();
  EXPECT_EQ(Strangers(preview.id()), "");

  kill(saver, SIGTERM);
  const auto status = children_.Wait(saver, 20000);
  ASSERT_TRUE(status.has_value()) << "SIGTERM did not end it";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status << "\n" << Log();
  EXPECT_TRUE(preview.Exists()) << "it destroyed a window it does not own";
}

std::vector<PreviewCase> PreviewCases() {
  std::vector<PreviewCase> cases;
  for (const SaverCase& saver : kSavers)
    for (const bool viaVariable : {false, true}) cases.push_back({&saver, viaVariable});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Savers, InPreview, ::testing::ValuesIn(PreviewCases()), [](const auto& p) {
  std::string name = p.param.saver->program;
  name.erase(std::remove(name.begin(), name.end(), '.'), name.end());
  return name + (p.param.viaVariable ? "_XscreensaverWindow" : "_WindowId");
});

}  // namespace
