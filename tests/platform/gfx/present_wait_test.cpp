// Waiting for a display's next present, as a paced drawing thread does after each frame.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "layer/display.h"

namespace {

using namespace std::chrono_literals;
using layer::gfx::DisplayKind;

TEST(PresentWait, ReturnsWhenTheNextPresentComesAndTimesOutWithoutOne) {
  auto display = layer::gfx::CreateDisplay(16, 8, DisplayKind::Palette8);
  ASSERT_TRUE(display);
  std::vector<std::uint32_t> out(16 * 8);
  layer::gfx::Present(*display, out.data(), 16 * 4);  // a present before the wait does not count

  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(layer::gfx::WaitForNextPresent(*display, 30));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 25ms);

  std::thread presenter([&] {
    std::this_thread::sleep_for(20ms);
    layer::gfx::Present(*display, out.data(), 16 * 4);
  });
  EXPECT_TRUE(layer::gfx::WaitForNextPresent(*display, 5000));
  presenter.join();
}

}  // namespace
