// Waiting for a display's next present, as a paced drawing thread does after each frame, and a
// host's presenter resting while nothing happens on the display.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "layer/display.h"
#include "win/gdi.h"

namespace {

using namespace std::chrono_literals;
using layer::gfx::DisplayKind;

// Exercises both sides of frame pacing: a thread that blocks until another present comes or its
// timeout ends, and a presenter that asks whether it may rest and is woken through a callback. The
// fixture counts the callback's runs and presents once during set-up, so its tests begin with
// nothing due. A rest is refused while something is due or a thread waits; once granted, the next
// activity runs the callback.
TEST(PresentWait, ReturnsWhenTheNextPresentComesAndTimesOutWithoutOne) {
  auto display = layer::gfx::CreateDisplay(16, 8, DisplayKind::Palette8);
  ASSERT_TRUE(display);
  std::vector<std::uint32_t> out(16 * 8);
  layer::gfx::Present(*display, out.data(), 16 * 4);  // a present before the wait does not count

  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(layer::gfx::WaitForNextPresent(*display, 30));
  // The bound lies 5 ms below the timeout, so a wait that ends a little early passes while one
  // that returns at once fails.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 25ms);

  std::thread presenter([&] {
    std::this_thread::sleep_for(20ms);
    layer::gfx::Present(*display, out.data(), 16 * 4);
  });
  // This wait must come before the join: once the presenter has finished, its present would lie in
  // the past and the call would run to its timeout.
  EXPECT_TRUE(layer::gfx::WaitForNextPresent(*display, 5000));
  presenter.join();
}

}  // namespace

// A host's presenter rests while nothing happens on its display; each of these wakes it once.
class RestingPresenter : public ::testing::Test {
 protected:
  void SetUp() override {
    display = layer::gfx::CreateDisplay(16, 8, DisplayKind::Palette8);
    ASSERT_TRUE(display);
    // The callback captures this, so TearDown replaces it with an empty one before the fixture
    // goes away.
    layer::gfx::SetPresenterWake(*display, [this] { ++wakes; });
    dc = layer::gfx::CreateDisplayDC(display);
    ASSERT_NE(dc, nullptr);
    Present();
  }
  void TearDown() override {
    layer::gfx::SetPresenterWake(*display, {});
    layer::gfx::ReleaseDisplayDC(dc);
  }
  void Present() { layer::gfx::Present(*display, out.data(), 32 * 4); }  // room for the resize
  std::shared_ptr<layer::gfx::Display> display;
  HDC dc = nullptr;
  std::vector<std::uint32_t> out = std::vector<std::uint32_t>(32 * 16);
  // Atomic, so the count stays well defined whichever thread runs the callback.
  std::atomic<int> wakes = 0;
};

TEST_F(RestingPresenter, RestsOnlyWhenNothingIsDueAndNoThreadWaits) {
  SetPixel(dc, 1, 1, RGB(255, 255, 255));
  EXPECT_FALSE(layer::gfx::RestPresenter(*display)) << "a pixel drawn since the present";
  Present();

  std::atomic<bool> waiting = false;
  std::thread waiter([&] {
    // The flag is set just before the call, so it shows only that the thread runs; the sleep below
    // covers the gap.
    waiting = true;
    layer::gfx::WaitForNextPresent(*display, 5000);
  });
  while (!waiting) std::this_thread::yield();
  std::this_thread::sleep_for(20ms);  // the waiter is in its wait
  EXPECT_FALSE(layer::gfx::RestPresenter(*display)) << "a thread waits for the next present";
  // Lets the waiter go well before its 5 seconds are over and leaves nothing due for the rest that
  // follows.
  Present();
  waiter.join();

  EXPECT_TRUE(layer::gfx::RestPresenter(*display));
  EXPECT_EQ(wakes, 0);
}

TEST_F(RestingPresenter, DrawingAnimatingResizingAndWaitingEachWakeItOnce) {
  struct Case {
    const char* what;
    std::function<void()> act;
  };
  HPALETTE palette = nullptr;
  {
    // LOGPALETTE declares a single entry, so this struct repeats its header and supplies room for
    // four.
    struct {
      WORD version, count;
      PALETTEENTRY entries[4];
    } logical{0x300, 4, {}};
    // AnimatePalette changes only entries marked PC_RESERVED; without the flag the animation case
    // would have no effect.
    for (auto& e : logical.entries) e = PALETTEENTRY{0, 0, 0, PC_RESERVED};
    palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&logical));
    SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
    Present();
  }
  const Case cases[] = {
      {"a pixel drawn", [&] { SetPixel(dc, 2, 3, RGB(255, 0, 0)); }},
      {"a drawing batch",
       [&] {
         layer::gfx::DrawingBatch batch(dc);
         PatBlt(dc, 0, 0, 4, 4, WHITENESS);
       }},
      {"a palette animated",
       [&] {
         const PALETTEENTRY next{200, 100, 50, PC_RESERVED};
         AnimatePalette(palette, 1, 1, &next);
       }},
      {"a resize", [&] { layer::gfx::ResizeDisplay(*display, 20, 10); }},
      {"a wait for the next present", [&] { layer::gfx::WaitForNextPresent(*display, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case left due, since otherwise the rest would be refused.
    Present();
    ASSERT_TRUE(layer::gfx::RestPresenter(*display));
    wakes = 0;
    GetPixel(dc, 0, 0);
    EXPECT_EQ(wakes, 0) << "a call that draws nothing";
    c.act();
    // The second act follows without a new rest, so two acts must still give one wake.
    c.act();
    EXPECT_EQ(wakes, 1);
  }
  DeleteObject(palette);
}
