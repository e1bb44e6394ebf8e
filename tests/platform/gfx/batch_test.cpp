// Drawing from worker threads on a window's display: drawing batches, palette animation that
// never waits for drawing, suspension of a drawing thread, and a display resized under a DC
// held all run.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "layer/display.h"
#include "win/gdi.h"
#include "win/system.h"
#include "win/thread.h"

namespace {

using namespace std::chrono_literals;
using layer::gfx::DisplayKind;

// A palette display with a realised palette of 236 animated entries, all black.
struct PaletteWindow {
  std::shared_ptr<layer::gfx::Display> display;
  HDC dc = nullptr;
  HPALETTE palette = nullptr;
  std::vector<std::uint32_t> frame;

  PaletteWindow(int w, int h) : display(layer::gfx::CreateDisplay(w, h, DisplayKind::Palette8)) {
    dc = layer::gfx::CreateDisplayDC(display);
    std::vector<BYTE> storage(sizeof(LOGPALETTE) + 236 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(storage.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 236;
    for (int i = 0; i < 236; ++i) lp->palPalEntry[i] = PALETTEENTRY{0, 0, 0, PC_RESERVED};
    palette = CreatePalette(lp);
    SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
  }
  ~PaletteWindow() {
    layer::gfx::ReleaseDisplayDC(dc);
    DeleteObject(palette);
  }
  void Animate(BYTE red) {
    std::vector<PALETTEENTRY> entries(236, PALETTEENTRY{red, 0, 0, PC_RESERVED});
    AnimatePalette(palette, 0, 236, entries.data());
  }
  // Presents what changed into the kept frame and returns its pixel at (x, y) as 0x00RRGGBB.
  std::uint32_t Shown(int x, int y) {
    const int w = layer::gfx::DisplayWidth(*display), h = layer::gfx::DisplayHeight(*display);
    frame.resize(static_cast<std::size_t>(w) * h);  // a resized display presents all of itself
    layer::gfx::Present(*display, frame.data(), w * 4);
    return frame[static_cast<std::size_t>(y) * w + x] & 0xffffff;
  }
};

// Runs `f` on a std::thread and reports whether it finished within `limit`.
template <typename F>
bool FinishesWithin(std::chrono::milliseconds limit, F&& f) {
  std::atomic<bool> done{false};
  std::thread t([&] {
    f();
    done = true;
  });
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
  const bool finished = done;
  t.join();
  return finished;
}

TEST(DrawingBatch, AnimatePaletteNeverWaitsForABatch) {
  PaletteWindow window(32, 16);
  SetPixel(window.dc, 3, 4, PALETTEINDEX(5));
  {
    layer::gfx::DrawingBatch batch(window.dc);
    SetPixel(window.dc, 1, 1, PALETTEINDEX(5));  // calls inside the batch do not lock again
    EXPECT_TRUE(FinishesWithin(2000ms, [&] { window.Animate(200); }));
  }
  EXPECT_EQ(window.Shown(3, 4), 0xC80000u);
  EXPECT_EQ(window.Shown(1, 1), 0xC80000u);
}

TEST(DrawingBatch, PresentWaitsForTheBatchToEnd) {
  PaletteWindow window(16, 16);
  std::atomic<bool> presented{false};
  std::thread presenter;
  std::vector<std::uint32_t> out(16 * 16);
  {
    layer::gfx::DrawingBatch batch(window.dc);
    presenter = std::thread([&] {
      layer::gfx::Present(*window.display, out.data(), 16 * 4);
      presented = true;
    });
    for (int i = 0; i < 16; ++i) PatBlt(window.dc, i, 0, 1, 16, WHITENESS);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(presented.load());  // a half-drawn step is never shown
  }
  presenter.join();
  EXPECT_TRUE(presented.load());
  EXPECT_EQ(out[15 * 16 + 15] & 0xffffff, 0xFFFFFFu);  // the whole step, at once
}

// The window thread's side of a present never waits for a drawing step, however long: each
// call gives up at once and changes nothing, and works again once the step is over.
TEST(DrawingBatch, HostPresentCallsGiveUpWhileAStepHoldsTheDisplay) {
  PaletteWindow window(16, 16);
  std::atomic<bool> holding{false}, release{false};
  std::thread step([&] {
    layer::gfx::DrawingBatch batch(window.dc);
    PatBlt(window.dc, 0, 0, 16, 16, WHITENESS);
    holding = true;
    while (!release) std::this_thread::sleep_for(1ms);
  });
  while (!holding) std::this_thread::sleep_for(1ms);

  std::vector<std::uint32_t> out(16 * 16);
  EXPECT_FALSE(layer::gfx::TakeChanges(*window.display).has_value());
  EXPECT_FALSE(layer::gfx::ConvertArea(*window.display, {0, 0, 16, 16}, out.data(), 16 * 4).has_value());
  EXPECT_FALSE(layer::gfx::ResizeDisplay(*window.display, 20, 20));
  EXPECT_FALSE(layer::gfx::RestPresenter(*window.display));
  EXPECT_EQ(layer::gfx::DisplayWidth(*window.display), 16);

  release = true;
  step.join();
  const auto changes = layer::gfx::TakeChanges(*window.display);
  ASSERT_TRUE(changes.has_value());
  EXPECT_FALSE(changes->empty());  // the step's drawing is still due
  ASSERT_TRUE(layer::gfx::ConvertArea(*window.display, {0, 0, 16, 16}, out.data(), 16 * 4).has_value());
  EXPECT_EQ(out[15 * 16 + 15] & 0xffffff, 0xFFFFFFu);
  EXPECT_TRUE(layer::gfx::ResizeDisplay(*window.display, 20, 20));
  EXPECT_EQ(layer::gfx::DisplayWidth(*window.display), 20);
}

// A paint converts with the colours the palette shows now, also when no present has taken the
// animation in since (a capture at the end, a paint of its own).
TEST(DrawingBatch, ConvertAreaShowsThePaletteAsItIsNow) {
  PaletteWindow window(4, 4);
  HBRUSH brush = CreateSolidBrush(PALETTEINDEX(0));
  RECT all{0, 0, 4, 4};
  FillRect(window.dc, &all, brush);
  DeleteObject(brush);
  window.Animate(200);
  std::vector<std::uint32_t> out(16);
  ASSERT_TRUE(layer::gfx::ConvertArea(*window.display, {0, 0, 4, 4}, out.data(), 4 * 4).has_value());
  EXPECT_EQ(out[5] & 0xffffff, 0xC80000u);
}

// Steps drawn back to back, each holding the display: a present that found it held gets in
// before the next step, so the host keeps presenting at its own pace.
TEST(DrawingBatch, BackToBackStepsLetAWantedPresentIn) {
  PaletteWindow window(16, 16);
  std::atomic<bool> stop{false};
  std::atomic<long> steps{0};
  std::thread drawer([&] {
    while (!stop) {
      layer::gfx::DrawingBatch batch(window.dc);
      PatBlt(window.dc, 0, 0, 16, 16, (steps % 2) ? WHITENESS : BLACKNESS);
      const auto until = std::chrono::steady_clock::now() + 2ms;
      while (std::chrono::steady_clock::now() < until) {
      }
      ++steps;
    }
  });
  int presents = 0;
  for (int tick = 0; tick < 2000 && presents < 10; ++tick) {
    if (layer::gfx::TakeChanges(*window.display)) ++presents;
    std::this_thread::sleep_for(5ms);
  }
  stop = true;
  drawer.join();
  EXPECT_EQ(presents, 10);
  EXPECT_GT(steps.load(), 10);
}

// A batch on a screen DC, which asks at every call which display it draws on: the calls inside
// take nothing the batch holds, and keep drawing on the display the batch took.
TEST(DrawingBatch, AScreenDcsBatchDrawsOnTheDisplayItTook) {
  auto first = layer::gfx::CreateDisplay(8, 8, DisplayKind::TrueColor);
  auto second = layer::gfx::CreateDisplay(8, 8, DisplayKind::TrueColor);
  std::shared_ptr<layer::gfx::Display> target = first;
  HDC screen = layer::gfx::CreateScreenDC([&] { return target; });
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(FinishesWithin(5s, [&] {
    layer::gfx::DrawingBatch batch(screen);
    SetPixel(screen, 1, 1, RGB(255, 0, 0));
    target = second;  // the screen changes hands during the batch
    SetPixel(screen, 2, 2, RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(screen, 1, 1), RGB(255, 0, 0));
  }));
  EXPECT_EQ(layer::gfx::TakeSnapshot(*first).pixels[2 * 8 + 2], 0x00FF00u);
  SetPixel(screen, 3, 3, RGB(0, 0, 255));  // after the batch: the new display
  EXPECT_EQ(layer::gfx::TakeSnapshot(*second).pixels[3 * 8 + 3], 0x0000FFu);
  layer::gfx::ReleaseDisplayDC(screen);
}

struct Drawer {
  HDC dc = nullptr;
  std::atomic<long> calls{0};
  std::atomic<bool> stop{false};

  static DWORD Main(LPVOID self) {
    auto& d = *static_cast<Drawer*>(self);
    while (!d.stop) {
      layer::gfx::DrawingBatch batch(d.dc);  // one module step
      for (int i = 0; i < 8 && !d.stop; ++i) {
        PatBlt(d.dc, i, 0, 1, 8, (d.calls % 2) ? WHITENESS : BLACKNESS);
        ++d.calls;
      }
    }
    return 0;
  }
};

TEST(DrawingBatch, SuspendedDrawingThreadStopsWithinOneCallAndPresentGoesOn) {
  PaletteWindow window(16, 16);
  Drawer drawer;
  drawer.dc = window.dc;
  HANDLE thread = CreateThread(nullptr, 0, Drawer::Main, &drawer, 0, nullptr);
  while (drawer.calls < 100) std::this_thread::sleep_for(1ms);

  for (int round = 0; round < 20; ++round) {
    ASSERT_EQ(SuspendThread(thread), 0u);
    const long stoppedAt = drawer.calls;
    // Stopped inside its batch, yet the window thread presents.
    EXPECT_TRUE(FinishesWithin(2000ms, [&] { window.Shown(0, 0); }));
    EXPECT_EQ(drawer.calls.load(), stoppedAt);
    ASSERT_EQ(ResumeThread(thread), 1u);
  }
  const long before = drawer.calls;
  while (drawer.calls < before + 100) std::this_thread::sleep_for(1ms);

  ASSERT_TRUE(TerminateThread(thread, 42));
  EXPECT_TRUE(FinishesWithin(2000ms, [&] { window.Shown(0, 0); }));
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
  CloseHandle(thread);
}

TEST(DrawingBatch, DcHeldAllRunKeepsDrawingAcrossResizes) {
  PaletteWindow window(20, 10);
  window.Animate(255);
  const int sizes[][2] = {{40, 30}, {8, 6}, {64, 48}};
  for (const auto& size : sizes) {
    layer::gfx::ResizeDisplay(*window.display, size[0], size[1]);
    ASSERT_EQ(layer::gfx::DisplayWidth(*window.display), size[0]);
    // The same DC draws over the whole new surface, with the palette still realised.
    SetPixel(window.dc, size[0] - 1, size[1] - 1, PALETTEINDEX(7));
    EXPECT_EQ(window.Shown(size[0] - 1, size[1] - 1), 0xFF0000u);
    window.Animate(17);
    EXPECT_EQ(window.Shown(size[0] - 1, size[1] - 1), 0x110000u);
    window.Animate(255);
  }
  // Pixels that still fit survive a resize.
  SetPixel(window.dc, 2, 2, PALETTEINDEX(7));
  layer::gfx::ResizeDisplay(*window.display, 10, 10);
  EXPECT_EQ(window.Shown(2, 2), 0xFF0000u);
  EXPECT_EQ(window.Shown(9, 9), 0u);
}

}  // namespace
