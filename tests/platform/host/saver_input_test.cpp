// DefScreenSaverProc and the input translation: which input ends a saver, and that a saver that
// handles the mouse itself keeps running.

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "host/widget.h"
#include "host/window.h"
#include "host_test.h"
#include "param_name.h"
#include "saver_args.h"
#include "win/scrnsave.h"

namespace {

// A global because the window procedure is a plain function that cannot see the fixture. It
// outlives a test, so SetUp clears it.
bool gOwnMouse = false;

// With the flag set, the three mouse messages are answered here and never reach
// DefScreenSaverProc. Keys still do, so such a saver can be ended from the keyboard.
LRESULT CALLBACK TestSaverProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (gOwnMouse && (msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_SETCURSOR)) return 0;
  return DefScreenSaverProc(hwnd, msg, wParam, lParam);
}

// Gives each test a real window whose procedure forwards to DefScreenSaverProc. Tests post
// messages or send toolkit events to it and then call Ended, which judges the outcome solely by
// whether the window still exists.
class SaverInput : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    gOwnMouse = false;
    // Mouse moves are judged against earlier ones, so state outlasts a single message. The reset
    // runs before the window is created, so its first message already meets the fresh state.
    // APreviewIgnoresInput passes true instead.
    layer::host::detail::ResetSaverForTesting(false);
    // A window class stays registered for the life of the process and a second registration under
    // the same name fails, so the static runs it once and keeps the result for later tests.
    static const bool registered = [] {
      WNDCLASSA cls{};
      cls.lpfnWndProc = TestSaverProc;
      cls.lpszClassName = "TestSaverClass";
      return RegisterClassA(&cls) != 0;
    }();
    ASSERT_TRUE(registered);
    saver = CreateWindowExA(WS_EX_TOPMOST, "TestSaverClass", "Screen Saver", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150,
                            nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(saver, nullptr);
  }
  void TearDown() override {
    // The test may already have ended the window. The loop then discards leftovers without
    // dispatching them; a stale WM_QUIT would make the next test's PumpUntil return at once.
    if (IsWindow(saver)) DestroyWindow(saver);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    HostTest::TearDown();
  }
  // Dispatches what is queued and tells whether the saver has ended.
  bool Ended(int ms = 300) {
    // Returns as soon as the window is gone, so only the cases where the saver stays cost the full
    // time.
    PumpUntil([&] { return !IsWindow(saver); }, ms);
    return !IsWindow(saver);
  }
  HWND saver = nullptr;
};

struct InputCase {
  const char* name;
  std::vector<std::tuple<UINT, WPARAM, LPARAM>> messages;
  bool ends;
};

class SaverInputCases : public SaverInput, public ::testing::WithParamInterface<InputCase> {};

TEST_P(SaverInputCases, EndOrStay) {
  // Posting only queues the messages; the procedure sees them, in this order, once Ended starts
  // pumping.
  for (const auto& [msg, w, l] : GetParam().messages) PostMessageA(saver, msg, w, l);
  EXPECT_EQ(Ended(), GetParam().ends) << GetParam().name;
}

// The move rows bracket the tolerance without fixing its exact value: (100, 100) to (101, 99) is
// one pixel on each axis and keeps the saver, while (110, 100) is ten pixels along one axis and
// ends it.
INSTANTIATE_TEST_SUITE_P(
    Table, SaverInputCases,
    ::testing::Values(
        InputCase{"key", {{WM_KEYDOWN, VK_SPACE, 0}}, true},
        InputCase{"system key", {{WM_SYSKEYDOWN, VK_MENU, 0}}, true},
        InputCase{"left button", {{WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)}}, true},
        InputCase{"right button", {{WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5)}}, true},
        InputCase{"middle button", {{WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(5, 5)}}, true},
        InputCase{"key up only", {{WM_KEYUP, VK_SPACE, 0}}, false},
        InputCase{"first move only records", {{WM_MOUSEMOVE, 0, MAKELPARAM(100, 100)}}, false},
        InputCase{
            "one pixel", {{WM_MOUSEMOVE, 0, MAKELPARAM(100, 100)}, {WM_MOUSEMOVE, 0, MAKELPARAM(101, 99)}}, false},
        InputCase{"same place", {{WM_MOUSEMOVE, 0, MAKELPARAM(10, 10)}, {WM_MOUSEMOVE, 0, MAKELPARAM(10, 10)}}, false},
        InputCase{
            "ten pixels", {{WM_MOUSEMOVE, 0, MAKELPARAM(100, 100)}, {WM_MOUSEMOVE, 0, MAKELPARAM(110, 100)}}, true},
        InputCase{"deactivated", {{WM_ACTIVATEAPP, FALSE, 0}}, true},
        InputCase{"second saver start", {{WM_SYSCOMMAND, SC_SCREENSAVE, 0}}, false}),
    [](const auto& testCase) { return support::CaseName(testCase.param.name, testCase.index); });

TEST_F(SaverInput, DeactivationByItsOwnModalDialogDoesNotEndIt) {
  // A modal dialog owned by the saver window disables it and takes the activation.
  EnableWindow(saver, FALSE);
  // The "deactivated" row shows that WM_ACTIVATEAPP with FALSE ends an enabled saver, so here it
  // is the disabled window that must hold the end back.
  PostMessageA(saver, WM_ACTIVATE, WA_INACTIVE, 0);
  PostMessageA(saver, WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_FALSE(Ended());
  EnableWindow(saver, TRUE);  // the dialog closed
  EXPECT_FALSE(Ended());
  // Shows that the saver was only spared and still reacts to input.
  PostMessageA(saver, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_TRUE(Ended());
}

TEST_F(SaverInput, AKeyPressOnTheWidgetEndsTheSaver) {
  // The event goes to the toolkit widget, so this covers the translation into window messages that
  // the posted cases bypass.
  auto window = layer::host::detail::Find(saver);
  ASSERT_TRUE(window && window->client);
  QTest::keyClick(window->client.data(), Qt::Key_A);
  EXPECT_TRUE(Ended(1000));
}

// The window moves under a pointer that stays put (as a saver's window does going full screen):
// the toolkit's move at the new local position is no move of the mouse. A real move still is.
TEST_F(SaverInput, AWindowMovedUnderAStillPointerKeepsTheSaver) {
  auto window = layer::host::detail::Find(saver);
  ASSERT_TRUE(window && window->client);
  QWidget* client = window->client.data();
  const auto move = [client](QPoint local, QPoint global) {
    QMouseEvent event(QEvent::MouseMove, QPointF(local), QPointF(global), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(client, &event);
  };
  move({50, 50}, {150, 150});
  // The local position jumps by (100, 100) but the global one is unchanged, so judging by local
  // coordinates alone would end the saver here.
  move({150, 150}, {150, 150});  // the window went from (100, 100) to (0, 0)
  EXPECT_FALSE(Ended());
  // Now both positions shift by 10 pixels, the same distance as the "ten pixels" row.
  move({160, 150}, {160, 150});
  EXPECT_TRUE(Ended());
}

TEST_F(SaverInput, APreviewIgnoresInput) {
  // Switches the existing window to preview behaviour; a key or a left button press ends it in the
  // table above.
  layer::host::detail::ResetSaverForTesting(true);
  PostMessageA(saver, WM_KEYDOWN, VK_SPACE, 0);
  PostMessageA(saver, WM_LBUTTONDOWN, 0, 0);
  EXPECT_FALSE(Ended());
}

TEST_F(SaverInput, ASaverHandlingTheMouseItselfKeepsRunning) {
  gOwnMouse = true;
  auto window = layer::host::detail::Find(saver);
  ASSERT_TRUE(window && window->client);
  // Without gOwnMouse, this long move or the click would end the saver.
  QTest::mouseMove(window->client.data(), QPoint(10, 10));
  QTest::mouseMove(window->client.data(), QPoint(120, 90));
  QTest::mouseClick(window->client.data(), Qt::LeftButton, {}, QPoint(120, 90));
  EXPECT_FALSE(Ended());
  PostMessageA(saver, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(Ended());
}

}  // namespace
