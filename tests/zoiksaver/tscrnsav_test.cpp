// The saver framework: what ends the saver, what does not, the speeds and configuration mode.

#include "tscrnsav.h"

#include <gtest/gtest.h>

#include "layer/host.h"

namespace {

// The toolkit is made once, before any window or cursor.
void StartHost() {
  // Static storage keeps the argument strings valid for the rest of the process, whatever Init
  // keeps of them.
  static char name[] = "zoik_tests";
  static char* argv[] = {name, nullptr};
  // A static initialiser runs once, so a later suite that calls StartHost again does not repeat
  // Init; the comma expression only gives it a value to store.
  static const bool started = (layer::host::Init(1, argv), true);
  (void)started;
}

// Handles what is queued without ever blocking: PeekMessageA returns zero on an empty queue, which
// ends a round. The further rounds pick up messages that arrive after the queue first ran dry.
void Pump() {
  MSG msg;
  for (int round = 0; round < 5; ++round)
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
}

// Counts the steps the application asks for instead of drawing them, so a test can compare exact
// numbers.
class CountingWindow : public TScrnSavWindow {
 public:
  CountingWindow() : TScrnSavWindow(nullptr) {}
  void AnimateScreen() override { ++steps; }
  int steps = 0;
};

class SaverWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartHost(); }
  void SetUp() override {
    ASSERT_TRUE(window.Create());
    window.ShowWindow(SW_SHOW);
    Pump();
    ASSERT_TRUE(IsWindow(window.GetHandle())) << "showing the saver does not end it";
    // Read after the pump, once the window is up: the mouse tests build their positions from this
    // point.
    GetCursorPos(&cursor);
  }
  // Pumps before it looks, so an ending that still needs queued messages is carried out first. A
  // cleared handle and a handle to a destroyed window both count as ended.
  bool Alive() {
    Pump();
    return window.GetHandle() != nullptr && IsWindow(window.GetHandle());
  }
  CountingWindow window;
  POINT cursor{};
};

TEST_F(SaverWindow, CoversTheScreenWithAPopup) {
  RECT r{};
  GetWindowRect(window.GetHandle(), &r);
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYSCREEN));
  // WS_POPUP is the top bit, 0x80000000, so the signed LONG is made unsigned before masking.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window.GetHandle(), GWL_STYLE)) & WS_POPUP, WS_POPUP);
  EXPECT_STREQ(window.GetClassNameA(), "OWLScreenSaverClass");
}

TEST_F(SaverWindow, MouseAtTheSamePlaceDoesNotEndIt) {
  window.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(cursor.x), static_cast<WORD>(cursor.y)));
  EXPECT_TRUE(Alive());
}

TEST_F(SaverWindow, MouseMovedByOnePixelEndsIt) {
  // There is no tolerance: with the cursor at (320,240), a move to (321,240) must already end the
  // saver.
  window.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(cursor.x + 1), static_cast<WORD>(cursor.y)));
  EXPECT_FALSE(Alive());
}

TEST_F(SaverWindow, SecondSaverStartIsIgnored) {
  // Windows uses the low four bits of a WM_SYSCOMMAND code itself, so all sixteen values from
  // 0xF140 to 0xF14F mean SC_SCREENSAVE.
  for (WPARAM cmd = SC_SCREENSAVE; cmd <= SC_SCREENSAVE + 0xF; ++cmd) window.SendMessage(WM_SYSCOMMAND, cmd, 0);
  EXPECT_TRUE(Alive());
}

// The name becomes the end of the test's name, so it must be unique and hold only letters, digits
// or underscores.
struct EndingInput {
  const char* name;
  UINT msg;
  WPARAM wParam;
};

class SaverEnds : public SaverWindow, public ::testing::WithParamInterface<EndingInput> {};

TEST_P(SaverEnds, OnInput) {
  window.SendMessage(GetParam().msg, GetParam().wParam, 0);
  EXPECT_FALSE(Alive());
}

INSTANTIATE_TEST_SUITE_P(Input, SaverEnds,
                         ::testing::Values(EndingInput{"LButton", WM_LBUTTONDOWN, 0},
                                           EndingInput{"RButton", WM_RBUTTONDOWN, 0},
                                           EndingInput{"MButton", WM_MBUTTONDOWN, 0},
                                           EndingInput{"Key", WM_KEYDOWN, VK_SPACE},
                                           EndingInput{"SysKey", WM_SYSKEYDOWN, VK_MENU},
                                           EndingInput{"Deactivate", WM_ACTIVATE, WA_INACTIVE},
                                           EndingInput{"DeactivateApp", WM_ACTIVATEAPP, FALSE},
                                           EndingInput{"Close", WM_SYSCOMMAND, SC_CLOSE}),
                         [](const auto& param) { return std::string(param.param.name); });

// The same two messages as in the deactivation cases above; only wParam decides whether the saver
// ends.
TEST_F(SaverWindow, ActivationDoesNotEndIt) {
  window.SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
  window.SendMessage(WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_TRUE(Alive());
}

// ---- The application ----

class TestApp : public TScrnSavApp {
 public:
  TestApp() : TScrnSavApp("Test") {}
  void Use(TScrnSavWindow* w) { ScrnSavWindow = w; }
  int windowsMade = 0;

 protected:
  // Makes no window, so ScrnSavWindow stays as Use set it.
  void InitScrnSavWindow() override { ++windowsMade; }
};

// Paced, a frame's steps depend on the speed alone: speed 2 a step per 500 pixels of the
// screen (in every sixth frame of the display), speed 1 one, any other one in three frames. The loop never asks for
// more idle time, so it rests between frames.
TEST(SaverApp, EachSpeedMakesItsStepsAFrameAndTheLoopRests) {
  const int fast = GetSystemMetrics(SM_CXSCREEN) * GetSystemMetrics(SM_CYSCREEN) / 500;
  const struct {
    int speed;
    int frames;
    int steps;
  } cases[] = {{2, 3, 3 * fast}, {1, 6, 6}, {0, 6, 2}, {7, 6, 2}};
  for (const auto& c : cases) {
    CountingWindow window;  // never created: AnimateScreen needs no window
    TestApp app;
    app.Use(&window);
    app.SetSpeed(c.speed);
    for (int f = 0; f < c.frames; ++f) app.RunFrame();
    EXPECT_EQ(window.steps, c.steps) << "speed " << c.speed;
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(app.IdleAction(i)) << "speed " << c.speed;
    // The window lives on the stack, so the application must let go of it before either is
    // destroyed.
    app.Use(nullptr);
  }
}

TEST(SaverApp, ConfigurationEndsAtOnceWithoutAWindow) {
  char program[] = "ZoikSaver";
  for (const char* line : {"/c", "-c", "/C", "/c:1234"}) {
    std::string arg = line;
    char* argv[] = {program, arg.data()};
    // Both readers get the arguments before the application is constructed and run.
    owl::SetArguments(2, argv);
    layer::host::ReadSaverCommandLine(2, argv);
    TestApp app;
    EXPECT_EQ(app.Run(), 0) << line;
    EXPECT_TRUE(app.InConfigMode()) << line;
    EXPECT_EQ(app.windowsMade, 0) << line;
    EXPECT_EQ(app.GetMainWindow(), nullptr);
  }
  // The command line outlives this test, so it is set back to one without options for the tests
  // that follow.
  char* none[] = {program};
  owl::SetArguments(1, none);
  layer::host::ReadSaverCommandLine(1, none);
}

}  // namespace
