// The three savers on a headless sway with a panel, each started as swayidle starts it when the
// seat has been idle: it covers the whole output, the panel included, draws a picture that
// changes, and ends on a key press. Sway refuses to run as root, so a test run as root runs it
// (and so the savers) as "nobody".

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <filesystem>
#include <fstream>
#include <optional>

#include "child_processes.h"
#include "program.h"
#include "read_file.h"
#include "sanitizer_options.h"
#include "test_root.h"
#include "wait.h"

namespace fs = std::filesystem;

namespace {

using support::OnPath;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kPanelRows = 20;         // the top rows, where the panel sits
constexpr QRgb kDesktop = 0xff2a7fd4;  // the output's background
constexpr int kSecondSide = 480;       // a second output, square, right of the first
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
// A saver's first picture: a sanitizer build starts slowly on a busy machine.
constexpr int kStartMs = 60000;

const char* const kSavers[] = {"Oruma.SCR", "Quor30.scr", "ZoikSaver"};
const char* const kBuilt[] = {ORUMA_PROGRAM, QUOR30_PROGRAM, ZOIKSAVER_PROGRAM};

bool QtHasWayland() {
  const fs::path platforms = QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/platforms";
  return fs::exists(platforms / "libqwayland-generic.so");
}

// True when every pixel of the rows [top, bottom) is the same.
bool Uniform(const QImage& image, int top, int bottom) {
  const QRgb first = image.pixel(0, top);
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != first) return false;
  return true;
}

// The share of the pixels of `area` that show the desktop's colour.
double DesktopShare(const QImage& shot, const QRect& area) {
  long same = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) same += shot.pixel(x, y) == kDesktop;
  return static_cast<double>(same) / (static_cast<double>(area.width()) * area.height());
}

bool SameRows(const QImage& a, const QImage& b, int top, int bottom) {
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) return false;
  return true;
}

class UnderSway : public FreshRoot {
 protected:
  virtual int Outputs() const { return 1; }

  void SetUp() override {
    FreshRoot::SetUp();
    for (const char* tool : {"sway", "swaymsg", "swayidle", "grim", "wtype"})
      if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
    if (!QtHasWayland()) GTEST_SKIP() << "Qt's Wayland platform is not installed (scripts/setup installs it)";
    asOther_ = geteuid() == 0;
    if (asOther_) {
      if (!OnPath("setpriv")) GTEST_SKIP() << "no setpriv to run sway as an unprivileged user";
      children_.RunAs(kNobody, kNoGroup);
    }
    home_ = dir() / "home";
    fs::create_directories(home_ / "bin");
    fs::create_directories(home_ / "runtime");
    for (std::size_t i = 0; i < std::size(kSavers); ++i) fs::copy_file(kBuilt[i], home_ / "bin" / kSavers[i]);
    // One output of a known size (and, for a second, a square one to its right), and a panel
    // along the top.
    std::ofstream config(home_ / "config");
    config << "output HEADLESS-1 resolution " << kWidth << "x" << kHeight << " position 0 0 bg #2a7fd4 solid_color\n";
    if (Outputs() > 1)
      config << "output HEADLESS-2 resolution " << kSecondSide << "x" << kSecondSide << " position " << kWidth
             << " 0 bg #2a7fd4 solid_color\n";
    config << "bar {\n  position top\n  height " << kPanelRows << "\n  status_command echo panel\n}\n";
    config.close();
    children_.LogTo(dir() / "programs.log");
    if (asOther_) {
      chmod(dir().c_str(), 0755);
      chown(dir().c_str(), kNobody, kNoGroup);
      for (const auto& entry : fs::recursive_directory_iterator(dir())) chown(entry.path().c_str(), kNobody, kNoGroup);
    }
    chmod((home_ / "runtime").c_str(), 0700);
    sway_ = children_.Start({"sway", "-c", (home_ / "config").string()}, Environment());
    ASSERT_GT(sway_, 0);
    ASSERT_TRUE(support::WaitUntil(
        [&] {
          for (const auto& entry : fs::directory_iterator(home_ / "runtime")) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("wayland-") && !name.ends_with(".lock")) wayland_ = name;
            if (name.starts_with("sway-ipc.")) swaySocket_ = entry.path().string();
          }
          return !wayland_.empty() && !swaySocket_.empty();
        },
        20000))
        << "sway did not come up\n"
        << support::ReadText(dir() / "programs.log");
  }

  void TearDown() override {
    children_.EndAll(sway_);
    FreshRoot::TearDown();
  }

  // A Wayland session: no X display, the compositor's sockets, the savers' root.
  std::vector<std::string> Environment() const {
    std::vector<std::string> env = {
        "HOME=" + home_.string(),         "PATH=/usr/bin:/bin",    "XDG_RUNTIME_DIR=" + (home_ / "runtime").string(),
        "SAVERS_ROOT=" + root().string(), "WLR_BACKENDS=headless", "WLR_HEADLESS_OUTPUTS=" + std::to_string(Outputs()),
        "WLR_LIBINPUT_NO_DEVICES=1",      "WLR_RENDERER=pixman",   "XDG_SESSION_TYPE=wayland"};
    if (!wayland_.empty()) env.push_back("WAYLAND_DISPLAY=" + wayland_);
    if (!swaySocket_.empty()) env.push_back("SWAYSOCK=" + swaySocket_);
    for (const auto& [name, value] : support::SanitizerOptions(asOther_, home_)) env.push_back(name + "=" + value);
    return env;
  }

  // The output as grim takes it.
  QImage Shot() {
    const fs::path file = home_ / "shot.png";
    fs::remove(file);
    if (children_.Run({"grim", file.string()}, Environment()) != 0) return {};
    return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
  }

  // True when sway shows a window full screen over the whole output, with the keyboard's focus.
  bool FullScreenWithFocus() {
    const fs::path tree = home_ / "tree.json";
    if (children_.Run({"sh", "-c", "swaymsg -t get_tree > " + tree.string()}, Environment()) != 0) return false;
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(support::ReadText(tree)));
    const auto found = [](const auto& self, const QJsonObject& node) -> bool {
      const QJsonObject rect = node["rect"].toObject();
      if (node["fullscreen_mode"].toInt() == 1 && node["focused"].toBool() && rect["width"].toInt() == kWidth &&
          rect["height"].toInt() == kHeight)
        return true;
      for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue child : node[children].toArray())
          if (self(self, child.toObject())) return true;
      return false;
    };
    return found(found, json.object());
  }

  // Keys until the program ends. ZoikSaver makes its window again when its whole population has
  // fallen dormant, and a key meanwhile reaches no window of it: a key follows every few seconds.
  bool EndWithKeys(const fs::path& program) {
    for (int key = 0; key < 10; ++key) {
      if (children_.Run({"wtype", "a"}, Environment()) != 0) return false;
      if (support::WaitUntil([&] { return ChildProcesses::Running(program).empty(); }, 6000)) return true;
    }
    return false;
  }

  ChildProcesses children_;
  fs::path home_;
  std::string wayland_;
  std::string swaySocket_;
  pid_t sway_ = -1;
  bool asOther_ = false;
};

TEST_F(UnderSway, EachSaverStartedOnIdleCoversTheOutputAndEndsOnAKey) {
  QImage desktop;
  ASSERT_TRUE(support::WaitUntil(
      [&] {
        desktop = Shot();
        return !desktop.isNull() && !Uniform(desktop, 0, kPanelRows);
      },
      20000))
      << "no panel on the output";
  ASSERT_EQ(desktop.size(), QSize(kWidth, kHeight));

  for (const char* name : kSavers) {
    SCOPED_TRACE(name);
    const fs::path program = home_ / "bin" / name;
    // As the README's line for sway's configuration starts it, after a second of idleness.
    const pid_t idle = children_.Start({"swayidle", "timeout", "1", program.string() + " -root"}, Environment());
    ASSERT_GT(idle, 0);
    ASSERT_TRUE(support::WaitUntil([&] { return ChildProcesses::Running(program).size() == 1; }, 20000))
        << "swayidle did not start it\n"
        << support::ReadText(dir() / "programs.log");
    // No second start once the key has ended it.
    kill(idle, SIGTERM);
    EXPECT_TRUE(children_.Wait(idle, 20000).has_value());

    // Full screen, and the key below goes to it.
    EXPECT_TRUE(support::WaitUntil([&] { return FullScreenWithFocus(); }, kStartMs))
        << "it is not full screen with the keyboard's focus";
    QImage first;
    ASSERT_TRUE(support::WaitUntil(
        [&] {
          first = Shot();
          return !first.isNull() && !SameRows(first, desktop, 0, kPanelRows) && !Uniform(first, 0, kHeight);
        },
        kStartMs))
        << "the panel is still shown, or the output shows one colour\n"
        << support::ReadText(dir() / "programs.log");
    EXPECT_TRUE(support::WaitUntil(
        [&] {
          const QImage now = Shot();
          return !now.isNull() && now != first;
        },
        10000))
        << "the picture stands still";

    EXPECT_TRUE(EndWithKeys(program)) << "keys did not end it";
  }
}

// ZoikSaver's creatures eat the desktop: on sway that is the output as the compositor's screen copy
// gave it before the saver covered it, not a generated picture.
TEST_F(UnderSway, ZoikSaverStartsOnTheDesktopTheCompositorCopied) {
  ASSERT_TRUE(support::WaitUntil([&] { return !Shot().isNull(); }, 20000)) << "no output to take";
  const fs::path program = home_ / "bin" / "ZoikSaver";
  ASSERT_GT(children_.Start({program.string(), "-root"}, Environment()), 0);
  ASSERT_TRUE(support::WaitUntil([&] { return FullScreenWithFocus(); }, kStartMs))
      << "it is not full screen\n"
      << support::ReadText(dir() / "programs.log");
  // Most of what it shows below the panel's rows is the desktop's colour, and it does not stay so.
  // The second of two shots that differ is the saver's: the desktop alone does not change.
  QImage before = Shot(), after;
  ASSERT_TRUE(support::WaitUntil(
      [&] {
        after = Shot();
        if (!after.isNull() && !before.isNull() && !SameRows(before, after, kPanelRows, kHeight)) return true;
        before = after;
        return false;
      },
      kStartMs))
      << "the picture stands still";
  EXPECT_GT(DesktopShare(after, QRect(0, kPanelRows, kWidth, kHeight - kPanelRows)), 0.5)
      << "it does not show the desktop";
  EXPECT_TRUE(EndWithKeys(program)) << "keys did not end it";
}

// Over two outputs the saver covers the first and shows its picture on the second, fitted to its
// square with black bars above and below; each output shows all of the picture, not only what
// changed last (ZoikSaver eats the desktop, so the picture is mostly the desktop's colour).
class UnderSwayWithTwoOutputs : public UnderSway {
 protected:
  int Outputs() const override { return 2; }
};

TEST_F(UnderSwayWithTwoOutputs, ZoikSaverShowsItsWholePictureOnEachOutput) {
  ASSERT_TRUE(support::WaitUntil([&] { return Shot().width() == kWidth + kSecondSide; }, 20000))
      << "no two outputs\n"
      << support::ReadText(dir() / "programs.log");
  const fs::path program = home_ / "bin" / "ZoikSaver";
  ASSERT_GT(children_.Start({program.string(), "-root"}, Environment()), 0);
  ASSERT_TRUE(support::WaitUntil([&] { return FullScreenWithFocus(); }, kStartMs))
      << "it is not full screen\n"
      << support::ReadText(dir() / "programs.log");
  const int pictureHeight = kHeight * kSecondSide / kWidth;
  const QRect first(0, kPanelRows, kWidth, kHeight - kPanelRows);
  const QRect second(kWidth, (kSecondSide - pictureHeight) / 2 + kPanelRows, kSecondSide, pictureHeight - kPanelRows);
  const QRect bar(kWidth, 0, kSecondSide, (kSecondSide - pictureHeight) / 2 - 1);
  // Each output shows the saver's picture once it has changed a few times.
  QImage before = Shot(), after;
  int changes = 0;
  ASSERT_TRUE(support::WaitUntil(
      [&] {
        after = Shot();
        if (!after.isNull() && !before.isNull() && after != before) ++changes;
        before = after;
        return changes >= 3;
      },
      kStartMs))
      << "the picture stands still";
  EXPECT_GT(DesktopShare(after, first), 0.5) << "the first output does not show the whole picture";
  EXPECT_GT(DesktopShare(after, second), 0.5) << "the second output does not show the picture";
  EXPECT_EQ(DesktopShare(after, bar), 0.0) << "the second output's bar is not black";
  EXPECT_TRUE(EndWithKeys(program)) << "keys did not end it";
}

}  // namespace
