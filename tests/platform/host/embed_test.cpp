// The fixture saver drawing inside a window of another X11 client, as a preview (/p id) and as
// a screen-saver daemon runs it (-window-id, XSCREENSAVER_WINDOW), on a private X server.

#include <algorithm>
#include <cstdio>
#include <set>
#include <thread>

#include "host_test.h"
#include "wait.h"
#include "x_parent_window.h"
#include "xvfb.h"

namespace {

constexpr int kWidth = 300;  // unlike SAVERS_SCREEN and the preview's own size
constexpr int kHeight = 200;
constexpr std::uint32_t kParentColour = 0x336699;

struct EmbedCase {
  const char* name;
  std::vector<std::string> (*args)(unsigned long id);
  bool viaVariable;  // the id in XSCREENSAVER_WINDOW
};

std::string Hex(unsigned long id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", id);
  return text;
}

const EmbedCase kCases[] = {
    {"PreviewDecimal",
     [](unsigned long id) {
       return std::vector<std::string>{"/p", std::to_string(id)};
     },
     false},
    {"WindowIdHex",
     [](unsigned long id) {
       return std::vector<std::string>{"-window-id", Hex(id)};
     },
     false},
    {"XscreensaverWindow", [](unsigned long) { return std::vector<std::string>{}; }, true},
};

void PrintTo(const EmbedCase& c, std::ostream* os) { *os << c.name; }

using support::WaitUntil;

// The colours the fixture's palette animation has shown so far, 0xRRGGBB.
std::set<std::uint32_t> LoggedColours(const std::vector<std::string>& log) {
  std::set<std::uint32_t> colours;
  for (const auto& line : log) {
    unsigned r = 0, g = 0, b = 0;
    if (std::sscanf(line.c_str(), "PALETTE %u %u %u", &r, &g, &b) == 3) colours.insert((r << 16) | (g << 8) | b);
  }
  return colours;
}

class SaverEmbed : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    if (!xvfb_.Start("640x480x24")) GTEST_SKIP() << "no Xvfb";
    ASSERT_TRUE(parent_.Create(kWidth, kHeight, kParentColour));
  }

  FixtureProcess StartEmbedded(const EmbedCase& c, std::map<std::string, std::string> vars) {
    vars["QT_QPA_PLATFORM"] = "xcb";
    vars["FIXTURE_PALETTE"] = "1";
    if (c.viaVariable) vars["XSCREENSAVER_WINDOW"] = Hex(parent_.id());
    return StartFixture(c.args(parent_.id()), vars, "fixture.log");
  }

  // The saver's window once it is the parent's only child, shown, at (0,0) and the given size.
  std::optional<unsigned long> WaitForChild(int width, int height) {
    std::optional<unsigned long> child;
    WaitUntil([&] {
      const auto children = parent_.Children();
      if (children.size() != 1 || !parent_.Viewable(children[0])) return false;
      const auto g = parent_.Geometry(children[0]);
      if (!g || g->x != 0 || g->y != 0 || g->width != width || g->height != height) return false;
      child = children[0];
      return true;
    });
    return child;
  }

  Xvfb xvfb_;
  XParentWindow parent_;
};

class SaverEmbedWays : public SaverEmbed, public ::testing::WithParamInterface<EmbedCase> {};

TEST_P(SaverEmbedWays, FillsTheForeignWindowDrawsAndLeavesItBehind) {
  parent_.TakeFocus();
  FixtureProcess process = StartEmbedded(GetParam(), {{"SAVERS_RUN_MS", "1500"}});

  const auto child = WaitForChild(kWidth, kHeight);
  EXPECT_TRUE(child.has_value()) << "the saver's window is not a child of the given window, filling it";

  // Every pixel of the parent shows the saver's palette colour of one moment.
  std::vector<std::uint32_t> pixels;
  const bool drawn = WaitUntil([&] {
    pixels = parent_.Pixels();
    if (pixels.empty() || pixels[0] == kParentColour) return false;
    if (std::any_of(pixels.begin(), pixels.end(), [&](std::uint32_t p) { return p != pixels[0]; })) return false;
    return LoggedColours(ReadLines(File("fixture.log"))).count(pixels[0]) == 1;
  });
  EXPECT_TRUE(drawn) << "first pixel " << std::hex << (pixels.empty() ? 0u : pixels[0]);
  EXPECT_TRUE(parent_.HasFocus()) << "the saver took the keyboard from the window's owner";

  const ChildRun run = Finish(std::move(process), "fixture.log");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_GE(IndexOf(run.log, "WM_DESTROY"), 0);
  EXPECT_TRUE(parent_.Exists()) << "the saver destroyed a window it does not own";
  // The server drops the ended client's window when it has read the disconnect.
  EXPECT_TRUE(WaitUntil([&] { return parent_.Children().empty(); }, 3000));
}

TEST_P(SaverEmbedWays, FollowsTheWindowsSizeAndEndsWhenItIsDestroyed) {
  FixtureProcess process = StartEmbedded(GetParam(), {{"SAVERS_RUN_MS", "30000"}});
  ASSERT_TRUE(WaitForChild(kWidth, kHeight).has_value());
  parent_.Resize(400, 260);
  EXPECT_TRUE(WaitForChild(400, 260).has_value()) << "the saver's window kept its size";
  ASSERT_TRUE(WaitUntil([&] { return IndexOf(ReadLines(File("fixture.log")), "WM_TIMER") >= 0; }));

  // The owner closes its window: the saver ends in order rather than drawing into nothing.
  parent_.Destroy();
  const ChildRun run = Finish(std::move(process), "fixture.log", 10000);
  ASSERT_TRUE(run.finished) << "the saver outlived its window";
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_GE(IndexOf(run.log, "WM_DESTROY"), 0);
}

// Whoever owns the window decides when the saver ends: a settings dialog closes its preview, a
// daemon ends its saver itself. The mouse crossing the window or the focus leaving it does not.
TEST_P(SaverEmbedWays, InputAndLostFocusDoNotEndIt) {
  FixtureProcess process = StartEmbedded(GetParam(), {{"SAVERS_RUN_MS", "30000"}});
  const auto child = WaitForChild(kWidth, kHeight);
  ASSERT_TRUE(child.has_value());
  ASSERT_TRUE(WaitUntil([&] { return IndexOf(ReadLines(File("fixture.log")), "WM_TIMER") >= 0; }));
  for (const int x : {20, 60, 120, 200}) parent_.MovePointer(x, x / 2);
  // The saver's window has the focus, then loses it to the owner.
  parent_.FocusChild(*child);
  parent_.TakeFocus();
  // A saver that takes input as its end closes within a few frames.
  EXPECT_FALSE(WaitUntil([&] { return IndexOf(ReadLines(File("fixture.log")), "WM_DESTROY") >= 0; }, 800));
  EXPECT_TRUE(process->Running());

  parent_.Destroy();
  const ChildRun run = Finish(std::move(process), "fixture.log", 10000);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
}

INSTANTIATE_TEST_SUITE_P(Host, SaverEmbedWays, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
