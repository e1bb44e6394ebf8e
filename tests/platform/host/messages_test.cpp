// The message queue: order of posted messages, quit, timers, sends across threads, and the
// painting messages.

#include <atomic>
#include <thread>

#include "host_test.h"
#include "win/gdi.h"

namespace {

// What RecordingProc notes down for the test to check. The exception is failCreate, which the test
// sets beforehand to make WM_CREATE refuse the window.
struct Seen {
  std::vector<UINT> messages;
  std::vector<WPARAM> timers;
  RECT paint{};
  WPARAM eraseDc = 0;
  DWORD sendThread = 0;
  LPVOID createParam = nullptr;
  bool failCreate = false;
};
// The window procedure is a plain function and reaches the running test's record through this
// pointer. While it is null, messages get default handling and are not recorded.
Seen* gSeen = nullptr;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (gSeen == nullptr) return DefWindowProcA(hwnd, msg, wParam, lParam);
  // Recorded before handling, so the list keeps the order of arrival and includes messages passed
  // on to DefWindowProcA.
  gSeen->messages.push_back(msg);
  switch (msg) {
    case WM_CREATE:
      gSeen->createParam = reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams;
      return gSeen->failCreate ? -1 : 0;
    case WM_TIMER: gSeen->timers.push_back(wParam); return 0;
    case WM_ERASEBKGND: gSeen->eraseDc = wParam; return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint sends a pending erase and validates the update region; without it WM_PAINT
      // would keep coming.
      BeginPaint(hwnd, &ps);
      gSeen->paint = ps.rcPaint;
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_USER + 1: gSeen->sendThread = GetCurrentThreadId(); return 42;
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

class Messages : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    gSeen = &seen;
    static const bool registered = [] {
      WNDCLASSA cls{};
      cls.lpfnWndProc = RecordingProc;
      cls.lpszClassName = "RecordingClass";
      return RegisterClassA(&cls) != 0;
    }();
    ASSERT_TRUE(registered);
  }
  void TearDown() override {
    // The window goes first, while the record is still attached. The queue is then emptied so that
    // leftover messages, a quit among them, do not reach the next test.
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    gSeen = nullptr;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    HostTest::TearDown();
  }
  // The default style lacks WS_VISIBLE, so nothing is painted until a test shows the window.
  HWND Make(DWORD style = WS_POPUP, LPVOID param = nullptr) {
    hwnd = CreateWindowExA(0, "RecordingClass", "rec", style, 0, 0, 200, 100, nullptr, nullptr, nullptr, param);
    return hwnd;
  }
  Seen seen;
  HWND hwnd = nullptr;
};

TEST_F(Messages, CreateGetsItsParameterAndMinusOneRefusesTheWindow) {
  int token = 0;
  ASSERT_NE(Make(WS_POPUP, &token), nullptr);
  EXPECT_EQ(seen.createParam, &token);
  ASSERT_GE(seen.messages.size(), 2u);
  EXPECT_EQ(seen.messages[0], WM_NCCREATE);
  EXPECT_EQ(seen.messages[1], WM_CREATE);
  DestroyWindow(hwnd);

  seen = {};
  seen.failCreate = true;
  EXPECT_EQ(Make(), nullptr);
  // A refused window is still destroyed in order, so its procedure sees WM_DESTROY although the
  // caller gets null.
  EXPECT_NE(std::find(seen.messages.begin(), seen.messages.end(), WM_DESTROY), seen.messages.end());
}

TEST_F(Messages, PostedMessagesComeInOrderAndQuitComesAfterThem) {
  ASSERT_NE(Make(), nullptr);
  PostMessageA(hwnd, WM_USER + 5, 1, 0);
  // Quit is posted between two messages but is delivered only once no posted message is left: the
  // loop sees 1, then 2, then quit with code 7.
  PostQuitMessage(7);
  PostMessageA(hwnd, WM_USER + 5, 2, 0);
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 1u);
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 2u);
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(Messages, TimersTickUntilKilled) {
  ASSERT_NE(Make(), nullptr);
  EXPECT_EQ(SetTimer(hwnd, 3, 15, nullptr), 3u);
  ASSERT_TRUE(PumpUntil([&] { return seen.timers.size() >= 3; }));
  EXPECT_TRUE(std::all_of(seen.timers.begin(), seen.timers.end(), [](WPARAM id) { return id == 3; }));
  EXPECT_TRUE(KillTimer(hwnd, 3));
  // Gives a tick that was already due time to arrive before counting. The 80 ms after it would
  // hold about five more ticks of 15 ms if the timer still ran.
  PumpFor(30);
  const size_t count = seen.timers.size();
  PumpFor(80);
  EXPECT_EQ(seen.timers.size(), count);
  EXPECT_FALSE(KillTimer(hwnd, 3));
}

TEST_F(Messages, SendFromAnotherThreadRunsOnTheWindowThread) {
  ASSERT_NE(Make(), nullptr);
  std::atomic<LRESULT> result = 0;
  std::atomic<bool> done = false;
  std::thread worker([&] {
    result = SendMessageA(hwnd, WM_USER + 1, 0, 0);
    done = true;
  });
  // The worker blocks in SendMessageA until this thread handles the message, so pumping must come
  // before the join; the other order would deadlock.
  EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(result.load(), 42);
  EXPECT_EQ(seen.sendThread, GetCurrentThreadId());
}

TEST_F(Messages, ShowingPaintsTheWholeClientAfterAnEraseAndInvalidatingPaintsThePart) {
  ASSERT_NE(Make(), nullptr);
  ShowWindow(hwnd, SW_SHOW);
  // UpdateWindow delivers WM_PAINT directly, so the results can be checked without pumping.
  UpdateWindow(hwnd);
  EXPECT_NE(seen.eraseDc, 0u);
  EXPECT_EQ(seen.paint.right, 200);
  EXPECT_EQ(seen.paint.bottom, 100);

  seen.eraseDc = 0;
  const RECT part{10, 20, 30, 40};
  InvalidateRect(hwnd, &part, FALSE);
  // Cleared so that a nonzero right edge, 30 for this part, signals the new paint.
  seen.paint = {};
  ASSERT_TRUE(PumpUntil([&] { return seen.paint.right != 0; }));
  EXPECT_EQ(seen.paint.left, 10);
  EXPECT_EQ(seen.paint.top, 20);
  EXPECT_EQ(seen.paint.right, 30);
  EXPECT_EQ(seen.paint.bottom, 40);
  EXPECT_EQ(seen.eraseDc, 0u) << "no erase was asked for";
  RECT update;
  EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));
}

}  // namespace
