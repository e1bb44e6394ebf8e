// The savers started with -root on a screen of two RandR monitors of different shapes: each
// monitor shows a whole picture inside it (the second letterboxed in black), both pictures
// move, and the user's input on the second monitor ends the saver, which saves what it keeps.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "program.h"
#include "read_file.h"
#include "test_root.h"
#include "wait.h"
#include "x_parent_window.h"
#include "x_screen.h"
#include "xvfb.h"

namespace fs = std::filesystem;

namespace {

// The primary monitor is 4:3, the second 3:2: the picture fits its height there, with black
// columns on both sides.
constexpr XRect kPrimary{0, 0, 800, 600};
constexpr XRect kSecond{800, 0, 600, 400};
constexpr int kSideBar = (600 - 400 * 800 / 600) / 2;  // 33 columns each side
constexpr int kStartMs = 60000;
// The desktop under the savers, for ZoikSaver to eat.
constexpr std::uint32_t kDesktop = 0x2a7fd4;

bool Uniform(const std::vector<std::uint32_t>& pixels) {
  return !pixels.empty() && std::all_of(pixels.begin(), pixels.end(), [&](std::uint32_t p) { return p == pixels[0]; });
}

struct MonitorCase {
  const char* name;
  const char* program;
  const char* keeps;  // the file in the system folder its end writes (null: none)
  bool endsByKey;     // Quor30's mouse feeds its biots: a key ends it
};

const MonitorCase kCases[] = {
    {"Oruma", ORUMA_PROGRAM, nullptr, false},
    {"Quor30", QUOR30_PROGRAM, "quor30.dat", true},
    {"ZoikSaver", ZOIKSAVER_PROGRAM, "Zoikling.dat", false},
};

class OverTwoMonitors : public FreshRoot, public ::testing::WithParamInterface<MonitorCase> {
 protected:
  void SetUp() override {
    FreshRoot::SetUp();
    // The monitors live as long as the server: it must not reset when its last client leaves.
    if (!xvfb_.Start("1400x600x24", {"-noreset"})) GTEST_SKIP() << "no Xvfb";
    screen_ = std::make_unique<XScreen>();
    ASSERT_TRUE(screen_->SetMonitors({kPrimary, kSecond})) << "the server made no monitors";
    ASSERT_TRUE(desktop_.Create(kPrimary.width + kSecond.width, kPrimary.height, kDesktop));
    // The pointer rests on the primary monitor, away from where it is moved later.
    screen_->MovePointer(10, 10);
  }

  // The viewable windows at the top whose rectangle is exactly `r`.
  std::vector<unsigned long> WindowsCovering(const XRect& r) const {
    std::vector<unsigned long> found;
    for (const auto& top : screen_->Tree(1).children)
      if (top.viewable && top.x == r.x && top.y == r.y && top.width == r.width && top.height == r.height)
        found.push_back(top.id);
    return found;
  }

  Xvfb xvfb_;
  std::unique_ptr<XScreen> screen_;
  XParentWindow desktop_;
};

TEST_P(OverTwoMonitors, EachMonitorShowsAWholePictureAndAMoveOnEitherEndsIt) {
  const MonitorCase& saver = GetParam();
  support::ProgramRun run;
  run.program = saver.program;
  run.args = {"-root"};
  run.logs = false;
  run.timeoutMs = 120000;
  support::RunningProgram program(run);
  ASSERT_TRUE(program.started());

  ASSERT_TRUE(support::WaitUntil(
      [&] { return WindowsCovering(kPrimary).size() == 1 && WindowsCovering(kSecond).size() == 1; }, kStartMs))
      << "no window fills each monitor";

  const XRect picture{kSecond.x + kSideBar, kSecond.y, kSecond.width - 2 * kSideBar, kSecond.height};
  std::vector<std::uint32_t> first, second;
  ASSERT_TRUE(support::WaitUntil(
      [&] {
        first = screen_->Pixels(kPrimary);
        second = screen_->Pixels(picture);
        return !Uniform(first) && !Uniform(second);
      },
      kStartMs))
      << "a monitor shows one colour";
  EXPECT_TRUE(support::WaitUntil(
      [&] { return screen_->Pixels(kPrimary) != first && screen_->Pixels(picture) != second; }, 20000))
      << "a picture stands still";
  // Beside the picture on the second monitor: black, not the desktop nor a stretched picture.
  for (const XRect bar : {XRect{kSecond.x, 0, kSideBar - 1, kSecond.height},
                          XRect{kSecond.x + kSecond.width - kSideBar + 1, 0, kSideBar - 1, kSecond.height}}) {
    const auto pixels = screen_->Pixels(bar);
    EXPECT_TRUE(Uniform(pixels) && pixels[0] == 0) << "the bar at x " << bar.x << " is not black";
  }

  // The user's mouse moves to and fro over the second monitor (the first step there only enters
  // it, and moves in quick succession arrive as one), or a key goes to it, until the saver ends.
  const unsigned long mirror = WindowsCovering(kSecond).front();
  int polls = 0;
  EXPECT_TRUE(support::WaitUntil(
      [&] {
        if (polls++ % 20 == 0) {
          if (saver.endsByKey)
            screen_->PressSpace(mirror);
          else
            screen_->MovePointer(kSecond.x + (polls / 20 % 2 == 0 ? 150 : 450), 200);
        }
        return !program.Running();
      },
      30000))
      << "input on the second monitor did not end it";
  const support::ProgramResult result = program.Wait(10000);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  if (saver.keeps != nullptr) {
    const fs::path kept = driveC() / "WINDOWS" / "SYSTEM" / saver.keeps;
    EXPECT_FALSE(support::ReadText(kept).empty()) << kept << " not saved";
  }
}

INSTANTIATE_TEST_SUITE_P(Savers, OverTwoMonitors, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
