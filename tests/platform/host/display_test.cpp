// Window displays: a worker thread drawing through the window's DC while the window thread
// runs, the presenter resting while nothing happens, and a palette display whose colours change
// without its pixels being drawn again.

#include "layer/display.h"

#include <atomic>
#include <thread>

#include "host/widget.h"
#include "host/window.h"
#include "host_test.h"
#include "layer/host.h"
#include "win/gdi.h"

namespace {

// Tests the path from GDI drawing to the frame a window shows, with drawing and presenting on
// different threads or at different times. The fixture registers one window class, and each test
// creates its own window, draws through GetDC and checks either the presented frame or whether the
// presenter is at rest. Window messages are pumped on the test's thread, so a test that waits for
// the presenter has to keep pumping.
class Displays : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // The static runs the registration once per process, since registering the same class name
    // twice fails; later tests reuse the stored result.
    static const bool registered = [] {
      WNDCLASSA cls{};
      cls.lpfnWndProc = DefWindowProcA;
      cls.lpszClassName = "DisplayTest";
      return RegisterClassA(&cls) != 0;
    }();
    ASSERT_TRUE(registered);
  }
  void TearDown() override {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    // The palette test changes the display kind, so it is put back for the tests that follow.
    layer::host::SetDisplayKind(layer::gfx::DisplayKind::TrueColor);
    HostTest::TearDown();
  }
  HWND Make() {
    // A popup without a border has a client area of the full 64 x 48, which the pixel positions
    // below rely on.
    hwnd =
        CreateWindowExA(0, "DisplayTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
    return hwnd;
  }
  QImage Presented() {
    auto window = layer::host::detail::Find(hwnd);
    // Presenting right before the read keeps the checks independent of frame timing.
    window->client->PresentNow(false);
    return window->client->Frame();
  }
  HWND hwnd = nullptr;
};

TEST_F(Displays, AWorkerDrawsThroughTheWindowDcWhileTheWindowThreadRuns) {
  ASSERT_NE(Make(), nullptr);
  std::atomic<bool> stop = false;
  std::atomic<int> frames = 0;
  std::thread worker([&] {
    while (!stop) {
      HDC dc = GetDC(hwnd);
      RECT client;
      GetClientRect(hwnd, &client);
      HBRUSH brush = CreateSolidBrush(RGB(0, 200, 0));
      FillRect(dc, &client, brush);
      DeleteObject(brush);
      // The red dot moves along row 10 only, so the pixel checked at the end, in row 40, stays
      // green.
      SetPixel(dc, frames % 64, 10, RGB(255, 0, 0));
      ReleaseDC(hwnd, dc);
      ++frames;
    }
  });
  // The window thread keeps painting, presenting and resizing meanwhile.
  for (int i = 0; i < 20; ++i) {
    InvalidateRect(hwnd, nullptr, TRUE);
    PumpFor(10);
    Presented();
  }
  stop = true;
  // The worker finishes its current pass before the join returns, so the last frame is read with
  // no drawing under way.
  worker.join();
  EXPECT_GT(frames.load(), 0);
  EXPECT_EQ(Presented().pixel(0, 40) & 0xFFFFFF, 0x00C800u);
}

TEST_F(Displays, AnIdleWindowRestsUntilAWorkerDrawsOrWaitsForAFrame) {
  ASSERT_NE(Make(), nullptr);
  layer::host::detail::HostWidget* client = layer::host::detail::Find(hwnd)->client;
  ASSERT_TRUE(PumpUntil([&] { return !client->Presenting(); })) << "nothing is drawn: the presenter rests";
  auto display = layer::host::DisplayOf(hwnd);

  // A worker's drawing is presented: the presenter takes what changed.
  std::thread([&] {
    HDC dc = GetDC(hwnd);
    SetPixel(dc, 3, 4, RGB(255, 0, 0));
    ReleaseDC(hwnd, dc);
  }).join();
  PumpFor(500);  // many frames' time
  // An empty result means the presenter had already taken the worker's pixel; otherwise this call
  // would return it.
  EXPECT_TRUE(layer::gfx::TakeChanges(*display).value().empty());
  EXPECT_FALSE(client->Presenting());

  // A paced worker waiting for the next frame gets it, though nothing is drawn.
  std::atomic<bool> done = false, presented = false;
  std::thread waiter([&] {
    presented = layer::gfx::WaitForNextPresent(*display, 5000);
    done = true;
  });
  // The limit is longer than the waiter's 5000 ms, so a missed frame ends as a failed check.
  EXPECT_TRUE(PumpUntil([&] { return done.load(); }, 6000));
  waiter.join();
  EXPECT_TRUE(presented);
}

TEST_F(Displays, APaletteDisplayShowsNewColoursWithoutRedrawing) {
  layer::host::SetDisplayKind(layer::gfx::DisplayKind::Palette8);
  ASSERT_NE(Make(), nullptr);
  // LOGPALETTE declares room for one entry, so this struct repeats its layout with 236.
  struct {
    WORD version;
    WORD count;
    PALETTEENTRY entries[236];
  } logical{0x300, 236, {}};
  // AnimatePalette changes only entries marked PC_RESERVED.
  for (auto& e : logical.entries) e = PALETTEENTRY{0, 0, 0, PC_RESERVED};
  logical.entries[0] = PALETTEENTRY{10, 20, 30, PC_RESERVED};
  HPALETTE palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&logical));
  HDC dc = GetDC(hwnd);
  SelectPalette(dc, palette, FALSE);
  RealizePalette(dc);
  RECT all{0, 0, 64, 48};
  // PALETTEINDEX names the entry itself, not a colour to match, so the filled pixels follow entry
  // 0 when it changes.
  HBRUSH brush = CreateSolidBrush(PALETTEINDEX(0));
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  EXPECT_EQ(Presented().pixel(5, 5) & 0xFFFFFF, 0x0A141Eu);

  for (int step = 1; step <= 20; ++step) {
    const PALETTEENTRY next{static_cast<BYTE>(step * 10), 0, static_cast<BYTE>(255 - step), PC_RESERVED};
    AnimatePalette(palette, 0, 1, &next);
    // Nothing is drawn in this loop; step 1 must show (10, 0, 254), that is 0x0A00FE, through the
    // palette change alone.
    const QImage frame = Presented();
    EXPECT_EQ(frame.pixel(63, 47) & 0xFFFFFF, static_cast<QRgb>((step * 10) << 16 | (255 - step))) << step;
  }
  // Nothing changed since: a present converts nothing.
  auto display = layer::host::DisplayOf(hwnd);
  std::vector<std::uint32_t> out(64 * 48);
  // The first call may still have something to convert, so only the second is required to return
  // nothing.
  layer::gfx::Present(*display, out.data(), 64 * 4);
  EXPECT_TRUE(layer::gfx::Present(*display, out.data(), 64 * 4).empty());
  ReleaseDC(hwnd, dc);
  DeleteObject(palette);
}

}  // namespace
