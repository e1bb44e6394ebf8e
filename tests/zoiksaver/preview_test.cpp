// ZoikSaver in a preview window on a private X server, the window destroyed at any moment,
// also while the saver restarts a population that has all fallen dormant: the saver ends and
// never shows a window of its own.

#include <fstream>
#include <random>
#include <thread>

#include "program.h"
#include "test_root.h"
#include "wait.h"
#include "x_parent_window.h"
#include "x_screen.h"
#include "xvfb.h"
#include "zoik_records.h"

namespace {

class ZoikPreview : public FreshRoot {
 protected:
  void SetUp() override {
    FreshRoot::SetUp();
    if (!xvfb_.Start("640x480x24")) GTEST_SKIP() << "no Xvfb";
  }

  // A window straight under the root that the server shows, other than `parent`: its name.
  static std::string OtherTopLevelShown(const XScreen& screen, unsigned long parent) {
    for (const XWindowNode& child : screen.Tree(1).children)
      if (child.viewable && child.id != parent)
        return child.name + " (" + child.className + ") " + std::to_string(child.width) + "x" +
               std::to_string(child.height);
    return {};
  }

  Xvfb xvfb_;
};

TEST_F(ZoikPreview, DestroyedAtAnyMomentTheSaverEndsAndNeverShowsAWindowOfItsOwn) {
  // Both fall dormant at their first steps: the saver restarts again and again.
  const std::string population =
      "2\n10\n" + Zoikling(1, false, "2\n(50,50)\n(51,50)") + Zoikling(2, false, "2\n(90,90)\n(91,90)");
  XScreen screen;
  ASSERT_TRUE(screen.Open());
  std::mt19937 random(2027);
  std::uniform_int_distribution<int> moment(0, 800);
  for (int round = 0; round < 50; ++round) {
    std::ofstream(dir() / "Zoikling.dat") << population;
    XParentWindow parent;
    ASSERT_TRUE(parent.Create(200, 150, 0x336699));
    support::RunningProgram saver({.program = ZOIKSAVER_PROGRAM,
                                   .args = {"/p", std::to_string(parent.id())},
                                   .folder = dir(),
                                   .env = {{"SAVERS_SEED", std::to_string(round)}}});
    ASSERT_TRUE(saver.started());
    const int after = moment(random);
    std::string shownAlone;
    const auto look = [&](unsigned long except, const char* when) {
      if (!shownAlone.empty()) return;
      shownAlone = OtherTopLevelShown(screen, except);
      if (!shownAlone.empty()) shownAlone += when;
    };
    support::WaitUntil(
        [&] {
          look(parent.id(), " before the preview went");
          return false;
        },
        after);
    parent.Destroy();
    const bool ended = support::WaitUntil([&] {
      look(0, " after the preview went");
      return !saver.Running();
    });
    ASSERT_TRUE(ended) << "round " << round << ", destroyed after " << after << " ms";
    const support::ProgramResult result = saver.Wait();
    EXPECT_EQ(result.signal, 0) << "round " << round;
    EXPECT_EQ(shownAlone, "") << "round " << round << ", destroyed after " << after << " ms";
  }
}

}  // namespace
