/*
 * Finds windows of other processes by class and title, and closes them, with X11 windows presented
 * as tagged HWND values. A fixture program opens a window and reports its id on its output;
 * ReadyWindow turns that id into the handle that FindWindowA is expected to return. Cases without
 * a display check that the same calls fail quietly, and those that need a server start Xvfb first
 * and are skipped without it.
 */
#include "layer/foreign_windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "child.h"
#include "win/findwindow.h"
#include "win/system.h"
#include "xvfb.h"

namespace {

constexpr UINT kWmClose = 0x0010;
constexpr UINT kWmCommand = 0x0111;

// The fixture window's handle from its "ready <id>" line.
HWND ReadyWindow(Child& child) {
  // A time-out, the end of the output or a different first line gives null, which callers assert
  // on. The id starts after the six characters of "ready ".
  auto line = child.ReadLine();
  if (!line || line->rfind("ready ", 0) != 0) return nullptr;
  return layer::sys::ForeignHandle(std::stoul(line->substr(6)));
}

// Polls up to 100 times, 50 ms apart, so it gives up after about five seconds.
bool WaitUntilGone(HWND hwnd) {
  for (int i = 0; i < 100; ++i) {
    if (!layer::sys::IsForeignWindow(hwnd)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The tag tells the two kinds of handle apart without asking a server, and X11WindowOf has to give
// back the exact id that went in.
TEST(ForeignHandles, CarryATagThatOwnHandlesNeverHave) {
  const HWND own = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x10010));
  EXPECT_FALSE(layer::sys::IsForeignHandle(own));
  EXPECT_FALSE(layer::sys::IsForeignHandle(nullptr));
  const HWND foreign = layer::sys::ForeignHandle(0x1a00007);
  EXPECT_TRUE(layer::sys::IsForeignHandle(foreign));
  EXPECT_EQ(layer::sys::X11WindowOf(foreign), 0x1a00007ul);
}

// Under the offscreen platform, and without any display, there are no other windows.
class NoDisplay : public ::testing::TestWithParam<const char*> {};

TEST_P(NoDisplay, FindsNothingAndDoesNoHarm) {
  const char* saved = std::getenv("DISPLAY");
  // Copied because the pointer from getenv may not survive the setenv and unsetenv calls below.
  const std::string savedDisplay = saved ? saved : "";
  if (std::string(GetParam()) == "offscreen") {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("DISPLAY", ":0", 1);  // even with a display named, offscreen means none
  } else {
    unsetenv("DISPLAY");
  }
  EXPECT_EQ(FindWindowA("QwAurvoxClassName", nullptr), nullptr);
  EXPECT_EQ(FindWindowA(nullptr, "Screen Saver Skedo"), nullptr);
  EXPECT_EQ(FindWindowA(nullptr, nullptr), nullptr);
  const HWND someWindow = layer::sys::ForeignHandle(0x400001);
  EXPECT_FALSE(layer::sys::IsForeignWindow(someWindow));
  EXPECT_FALSE(layer::sys::PostToForeignWindow(someWindow, kWmClose, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  // Nothing is returned to check; the call just has to come back without a display.
  layer::sys::PublishWindowIdentity(0x400001, "Class", "Title");
  if (saved)
    setenv("DISPLAY", savedDisplay.c_str(), 1);
  else
    unsetenv("DISPLAY");
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// Test names may not contain spaces, so "no DISPLAY" cannot serve as its own suffix; the first
// letter picks the name.
INSTANTIATE_TEST_SUITE_P(Sys, NoDisplay, ::testing::Values("offscreen", "no DISPLAY"),
                         [](const auto& p) { return std::string(p.param[0] == 'o' ? "Offscreen" : "NoDisplay"); });

TEST(FindWindow, AsksTheHostsOwnWindowsFirst) {
  const HWND mine = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x10020));
  layer::sys::SetLocalWindowFinder([&](const char* cls, const char*) -> HWND {
    return cls && std::string(cls) == "WindowsScreenSaverClass" ? mine : nullptr;
  });
  EXPECT_EQ(FindWindowA("WindowsScreenSaverClass", "Screen Saver"), mine);
  EXPECT_EQ(FindWindowA("SomethingElse", nullptr), nullptr);
  // The finder refers to a local of this test, so it must be removed before the test ends. The
  // next lookup shows that it is no longer asked.
  layer::sys::SetLocalWindowFinder(nullptr);
  EXPECT_EQ(FindWindowA("WindowsScreenSaverClass", nullptr), nullptr);
}

class ForeignWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xvfb_.Start()) GTEST_SKIP() << "Xvfb is not available";
  }
  Xvfb xvfb_;
};

TEST_F(ForeignWindows, FoundByClassAndByTitleAndClosedWithWmClose) {
  Child fixture({X11_WINDOW_FIXTURE, "QwAurvoxClassName", "Aurvox Player"});
  const HWND window = ReadyWindow(fixture);
  ASSERT_NE(window, nullptr);

  EXPECT_EQ(FindWindowA("QwAurvoxClassName", nullptr), window);
  EXPECT_EQ(FindWindowA("qwaurvoxclassname", nullptr), window);
  EXPECT_EQ(FindWindowA(nullptr, "Aurvox Player"), window);
  EXPECT_EQ(FindWindowA("QwAurvoxClassName", "AURVOX PLAYER"), window);
  EXPECT_EQ(FindWindowA("QwAurvoxClassName", "Another Title"), nullptr);
  EXPECT_EQ(FindWindowA("SS Skedo v3.0", nullptr), nullptr);
  EXPECT_TRUE(layer::sys::IsForeignWindow(window));

  // WM_CLOSE is the message that gets through; WM_COMMAND is refused, and Wait(0), a single check
  // without waiting, shows that the fixture still runs.
  EXPECT_FALSE(layer::sys::PostToForeignWindow(window, kWmCommand, 1, 0));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  EXPECT_TRUE(fixture.Wait(0) == std::nullopt);

  EXPECT_TRUE(layer::sys::PostToForeignWindow(window, kWmClose, 0, 0));
  EXPECT_EQ(fixture.Wait(), 0);
  EXPECT_TRUE(WaitUntilGone(window));
  EXPECT_EQ(FindWindowA("QwAurvoxClassName", nullptr), nullptr);
  EXPECT_FALSE(layer::sys::PostToForeignWindow(window, kWmClose, 0, 0));
}

TEST_F(ForeignWindows, PublishedIdentityIsFoundByOtherProcesses) {
  Child fixture({X11_WINDOW_FIXTURE});
  const HWND window = ReadyWindow(fixture);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(FindWindowA(nullptr, "Screen Saver Skedo V2.5"), nullptr);

  // This process sets the class and title on the fixture's window, then finds it by each. The
  // lookup before it failed, so the match comes from the published values.
  layer::sys::PublishWindowIdentity(layer::sys::X11WindowOf(window), "SS Skedo v3.0", "Screen Saver Skedo V2.5");
  EXPECT_EQ(FindWindowA("SS Skedo v3.0", nullptr), window);
  EXPECT_EQ(FindWindowA(nullptr, "Screen Saver Skedo V2.5"), window);

  layer::sys::PublishWindowIdentity(layer::sys::X11WindowOf(window), "SS Skedo v3.0", "Caf\xe9");  // Latin-1
  EXPECT_EQ(FindWindowA(nullptr, "Caf\xe9"), window);

  EXPECT_TRUE(layer::sys::PostToForeignWindow(window, kWmClose, 0, 0));
  EXPECT_EQ(fixture.Wait(), 0);
}

}  // namespace
