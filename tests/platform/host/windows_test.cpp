// Windows and controls: geometry and WM_SIZE, window data, the EDIT control's messages, the
// control dump of a closing window, and the desktop picture under a new popup window.

#include <QApplication>

#include "host_test.h"
#include "layer/host.h"
#include "win/gdi.h"
#include "xvfb.h"

namespace {

// Client sizes in the order the WM_SIZE messages came, from any window of the TestMain class.
// SetUp clears it, because it outlives a single test.
std::vector<std::pair<int, int>> gSizes;

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SIZE)
    gSizes.emplace_back(LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class Windows : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    gSizes.clear();
    static const bool registered = [] {
      WNDCLASSA cls{};
      cls.lpfnWndProc = MainProc;
      // Win32 lets a class name a system colour instead of a brush by giving its index plus one,
      // which keeps index 0 apart from a null brush.
      cls.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
      cls.lpszClassName = "TestMain";
      return RegisterClassA(&cls) != 0;
    }();
    ASSERT_TRUE(registered);
  }
  void TearDown() override {
    // A test may have closed its window already, and then there is nothing left to destroy.
    if (IsWindow(main)) DestroyWindow(main);
    HostTest::TearDown();
  }
  HWND main = nullptr;
};

TEST_F(Windows, GeometryFollowsMoveWindowAndReportsWmSize) {
  main =
      CreateWindowExA(0, "TestMain", "Main", WS_OVERLAPPEDWINDOW, 40, 30, 300, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(main, nullptr);
  RECT client, window;
  ASSERT_TRUE(GetClientRect(main, &client));
  // The size given to CreateWindowExA is the client size here, even for an overlapped window: no
  // frame is taken off.
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 200);
  ASSERT_TRUE(GetWindowRect(main, &window));
  EXPECT_EQ(window.left, 40);
  EXPECT_EQ(window.top, 30);
  POINT p{5, 6};
  ClientToScreen(main, &p);
  // The client origin equals the window origin (40,30), so (5,6) maps to (45,36) with nothing
  // added for a border or title bar.
  EXPECT_EQ(p.x, 45);
  EXPECT_EQ(p.y, 36);
  ASSERT_FALSE(gSizes.empty());
  EXPECT_EQ(gSizes.back(), std::make_pair(300, 200));

  MoveWindow(main, 0, 0, 120, 90, TRUE);
  // No messages are pumped in between: WM_SIZE must have reached the procedure before MoveWindow
  // returns. The window's display is resized along with it, as checked below.
  EXPECT_EQ(gSizes.back(), std::make_pair(120, 90));
  GetClientRect(main, &client);
  EXPECT_EQ(client.right, 120);
  EXPECT_EQ(layer::gfx::DisplayWidth(*layer::host::DisplayOf(main)), 120);

  // SetWindowLongA returns the previous value, which is 0 for a new window.
  EXPECT_EQ(SetWindowLongA(main, GWL_USERDATA, 1234), 0);
  EXPECT_EQ(GetWindowLongA(main, GWL_USERDATA), 1234);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
}

TEST_F(Windows, EditControlKeepsWindowsLineEndsAndAppendsAtTheEnd) {
  main = CreateWindowExA(0, "TestMain", "AVDVIEW Application", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(main, nullptr);
  HWND edit =
      CreateWindowExA(0, "edit", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY, 0, 0,
                      100, 100, main, reinterpret_cast<HMENU>(700), nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(GetDlgItem(main, 700), edit);
  SetWindowTextA(edit, "C:\\a.avd\r\n2 CDs in File\r\n");
  // "C:\a.avd" has 8 characters and "2 CDs in File" has 13. With two for each line end that makes
  // 10 + 15 = 25, so CR and LF both count.
  EXPECT_EQ(GetWindowTextLengthA(edit), 25);
  const int length = GetWindowTextLengthA(edit);
  // Start and end are both the text length, which is an empty selection behind the last character.
  // EM_REPLACESEL then inserts there instead of overwriting, and ES_READONLY does not prevent it.
  SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(length), length);
  SendMessageA(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("====\r\n"));
  char text[64];
  // The 25 characters from before plus 6 for "====" and its line end.
  EXPECT_EQ(GetWindowTextA(edit, text, sizeof text), 31);
  EXPECT_STREQ(text, "C:\\a.avd\r\n2 CDs in File\r\n====\r\n");
  // A buffer of 5 leaves room for four characters and the terminator.
  EXPECT_EQ(GetWindowTextA(edit, text, 5), 4) << "cut to the buffer";
  EXPECT_STREQ(text, "C:\\a");
  // Three line ends make four lines, as the empty one behind the last line end counts.
  EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 4);
}

TEST_F(Windows, ClosingAWindowDumpsItsControlsAsJson) {
  setenv("SAVERS_DUMP", File("dump.jsonl").c_str(), 1);
  main = CreateWindowExA(0, "TestMain", "AVDVIEW Application", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                         nullptr, nullptr);
  ASSERT_NE(main, nullptr);
  HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 10, 10, main,
                              reinterpret_cast<HMENU>(700), nullptr, nullptr);
  CreateWindowExA(0, "EDIT", "one line \"quoted\"", WS_CHILD | WS_DISABLED, 0, 0, 10, 10, main,
                  reinterpret_cast<HMENU>(701), nullptr, nullptr);
  SetWindowTextA(edit, "Track 001 - [Intro]\r\n");
  // MainProc passes WM_CLOSE on to DefWindowProcA, which destroys the window and its children. The
  // dump has to be written on this path, while the controls still have their text.
  SendMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(main));
  EXPECT_FALSE(IsWindow(edit));
  // The variable belongs to the whole process and would otherwise make windows of later tests
  // write dumps.
  unsetenv("SAVERS_DUMP");

  const JsonLog dump = JsonLog::Read(File("dump.jsonl"));
  // One object for each control, in the order they were created. The size is asserted because both
  // entries are indexed below.
  ASSERT_EQ(dump.size(), 2u);
  const QJsonObject& first = dump[0];
  EXPECT_EQ(first["window"].toString(), "AVDVIEW Application");
  EXPECT_EQ(first["id"].toInt(), 700);
  EXPECT_EQ(first["kind"].toString(), "edit");
  EXPECT_EQ(first["text"].toString(), "Track 001 - [Intro]\r\n");
  EXPECT_TRUE(first["enabled"].toBool());
  EXPECT_TRUE(first["visible"].toBool());
  EXPECT_FALSE(first["checked"].toBool());
  EXPECT_TRUE(first["items"].isArray());
  // An edit control has no list to select from, so the dump gives it -1 and still writes "items"
  // as an array.
  EXPECT_EQ(first["selection"].toInt(), -1);
  const QJsonObject& second = dump[1];
  EXPECT_EQ(second["text"].toString(), "one line \"quoted\"");
  EXPECT_FALSE(second["enabled"].toBool());
  EXPECT_FALSE(second["visible"].toBool());
}

TEST_F(Windows, APopupWindowStartsWithTheDesktopUnderIt) {
  main = CreateWindowExA(0, "TestMain", "", WS_POPUP, 100, 50, 64, 48, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(main, nullptr);
  const auto& desktop = layer::host::DesktopPicture();
  // The index below uses 1024 as the row length, so a picture of another width must stop the test
  // here.
  ASSERT_EQ(desktop.width, 1024);
  HDC dc = GetDC(main);
  ASSERT_NE(dc, nullptr);
  for (const POINT p : {POINT{0, 0}, POINT{63, 47}, POINT{20, 30}}) {
    // Window coordinates are moved by the window's origin (100,50) to find the desktop pixel. For
    // (63,47) this is row 97, column 163: 97 * 1024 + 163 = 99491.
    const std::uint32_t rgb = desktop.pixels[static_cast<size_t>(50 + p.y) * 1024 + static_cast<size_t>(100 + p.x)];
    // The picture stores red in the high byte of 0xRRGGBB, while a COLORREF has it in the low
    // byte, so the components are split and put together again.
    const COLORREF expected = RGB(static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb));
    EXPECT_EQ(GetPixel(dc, p.x, p.y), expected);
  }
  ReleaseDC(main, dc);
}

}  // namespace

// A program may measure text on a memory DC before it makes any window; the toolkit started
// for the text must still be the one windows need.
TEST(Toolkit, TextMeasuredBeforeTheFirstWindowStartsTheWidgetToolkit) {
  if (QCoreApplication::instance() != nullptr) GTEST_SKIP() << "needs a process of its own, as ctest runs it";
  // A DC on a display of its own: nothing on the way asks for the screen, so only the text
  // starts the toolkit.
  auto display = layer::gfx::CreateDisplay(64, 32, layer::gfx::DisplayKind::Palette8);
  HDC dc = layer::gfx::CreateDisplayDC(display);
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32A(dc, "Oruma", 5, &size));
  EXPECT_GT(size.cx, 0);
  layer::gfx::ReleaseDisplayDC(dc);
  // The cast gives null for a plain QCoreApplication or QGuiApplication, and widgets can only be
  // made under a QApplication.
  EXPECT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
  HWND window =
      CreateWindowExA(0, "EDIT", "after text", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  DestroyWindow(window);
}

// A saver sizes its window from the screen before it makes the window.
TEST(Toolkit, ScreenSizeAskedBeforeTheFirstWindowIsTheDisplays) {
  if (QCoreApplication::instance() != nullptr) GTEST_SKIP() << "needs a process of its own, as ctest runs it";
  // The server has to be up before anything asks for the screen, since the toolkit connects to a
  // display once. It is a local, so it stays until the checks are done.
  Xvfb xvfb;
  if (!xvfb.Start("1280x1024x24")) GTEST_SKIP() << "Xvfb is not available";
  // Differs from the 1024 that the other tests expect, so the value must come from this server.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
}
