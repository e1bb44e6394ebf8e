// The latency of one small drawing call on the render thread while a palette thread animates
// 50 times a second and the window thread presents 60 times a second, at 1920x1080. The
// "p99_vs_present" counter is the 99th percentile of the call's latency against the time of one
// full present measured in the same run; the goal is below 1: palette animation never stalls
// drawing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include "layer/display.h"
#include "palette_screen.h"
#include "win/gdi.h"
#include "win/system.h"
#include "win/thread.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1920, kHeight = 1080;

struct Scene : bench::PaletteScreen {
  std::vector<std::uint32_t> frame = std::vector<std::uint32_t>(std::size_t{kWidth} * kHeight);
  std::atomic<bool> running{true};

  Scene() : PaletteScreen(kWidth, kHeight, layer::gfx::DisplayKind::Palette8) {}

  double FullPresentSeconds() {
    Animate(1);  // a palette change makes the whole display due
    const auto start = Clock::now();
    layer::gfx::Present(*display, frame.data(), kWidth * 4);
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

  static DWORD PaletteThread(LPVOID self) {
    auto& s = *static_cast<Scene*>(self);
    for (int tick = 0; s.running; ++tick) {
      s.Animate(tick);
      Sleep(20);
    }
    return 0;
  }
  static DWORD PresentThread(LPVOID self) {
    auto& s = *static_cast<Scene*>(self);
    std::vector<std::uint32_t> out(std::size_t{kWidth} * kHeight);
    while (s.running) {
      layer::gfx::Present(*s.display, out.data(), kWidth * 4);
      Sleep(16);
    }
    return 0;
  }
};

void SmallCallWhilePaletteAnimates(benchmark::State& state) {
  Scene scene;
  std::vector<double> presents;
  for (int i = 0; i < 20; ++i) presents.push_back(scene.FullPresentSeconds());
  std::sort(presents.begin(), presents.end());
  const double present = presents[presents.size() / 2];

  HANDLE threads[2] = {CreateThread(nullptr, 0, Scene::PaletteThread, &scene, 0, nullptr),
                       CreateThread(nullptr, 0, Scene::PresentThread, &scene, 0, nullptr)};
  std::vector<double> latencies;
  int i = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    PatBlt(scene.dc, (i * 7) % kWidth, (i * 13) % kHeight, 4, 4, (i & 1) ? WHITENESS : BLACKNESS);
    latencies.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    ++i;
  }
  scene.running = false;
  WaitForMultipleObjects(2, threads, TRUE, INFINITE);
  for (HANDLE h : threads) CloseHandle(h);

  std::sort(latencies.begin(), latencies.end());
  const double p99 = latencies[latencies.size() * 99 / 100];
  state.counters["p99_us"] = p99 * 1e6;
  state.counters["present_us"] = present * 1e6;
  state.counters["p99_vs_present"] = p99 / present;
}
BENCHMARK(SmallCallWhilePaletteAnimates)->MinTime(3.0)->UseRealTime();

}  // namespace
