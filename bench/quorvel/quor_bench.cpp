// Quor30 frames on a 1920 x 1080 screen, unpaced: frames per second with 20, 100 and 500
// biots, the share of one core that 60 frames a second would take, and how the cost of a frame
// grows with the number of biots, as ratios to 20 biots measured in the same run. Then the
// present of each frame (converting what the frame changed) against converting the whole
// screen, in the same run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

#include "environment.h"
#include "isaac.h"
#include "layer/display.h"

namespace {

using Clock = std::chrono::steady_clock;

struct World {
  explicit World(int biots) {
    display = layer::gfx::CreateDisplay(1920, 1080, layer::gfx::DisplayKind::TrueColor);
    dc = layer::gfx::CreateDisplayDC(display);
    env = std::make_unique<Environment>(nullptr);
    env->sound = 0;
    RandomSeed(2024);
    env->population = biots;
    SetUpField(env.get(), RECT{0, 0, 1920, 1080});
    CreateMemoryDC(env.get(), dc);
    env->ScreenDC = dc;
    LoadOrCreatePopulation(env.get());
    env->StopRequest = 0;
    // Past the first unfolding, so that bodies are whole.
    for (int i = 0; i < 80; ++i) RunFrame(env.get());
  }
  ~World() {
    env.reset();
    layer::gfx::ReleaseDisplayDC(dc);
  }
  std::shared_ptr<layer::gfx::Display> display;
  HDC dc = nullptr;
  std::unique_ptr<Environment> env;
};

// Processor seconds per frame (the machine may be shared), and the mean number of biots.
double SecondsPerFrame(World& world, int frames, double* living) {
  const std::clock_t start = std::clock();
  double sum = 0;
  for (int i = 0; i < frames; ++i) {
    RunFrame(world.env.get());
    sum += world.env->Living;
  }
  *living = sum / frames;
  return double(std::clock() - start) / CLOCKS_PER_SEC / frames;
}

void BM_Frames(benchmark::State& state) {
  World world(static_cast<int>(state.range(0)));
  double seconds = 0, living = 0;
  for (auto _ : state) seconds = SecondsPerFrame(world, 20, &living);
  state.counters["living"] = living;
  state.counters["fps"] = 1 / seconds;
  state.counters["core_share_at_60fps"] = 60 * seconds;
}
BENCHMARK(BM_Frames)->Arg(20)->Arg(100)->Arg(500)->Iterations(5)->Unit(benchmark::kMillisecond);

// The cost of a frame per living biot with 100 and 500 biots against 20 (populations change
// as they live): 1 is linear growth, 25 would be quadratic from 20 to 500.
void BM_FrameCostGrowth(benchmark::State& state) {
  World w20(20), w100(100), w500(500);
  double r100 = 0, r500 = 0, l20 = 0, l100 = 0, l500 = 0;
  for (auto _ : state) {
    const double t20 = SecondsPerFrame(w20, 200, &l20) / l20;
    r100 = SecondsPerFrame(w100, 100, &l100) / l100 / t20;
    r500 = SecondsPerFrame(w500, 40, &l500) / l500 / t20;
  }
  state.counters["per_biot_100_to_20"] = r100;
  state.counters["per_biot_500_to_20"] = r500;
  state.counters["living"] = l20;
  state.counters["living_500"] = l500;
}
BENCHMARK(BM_FrameCostGrowth)->Iterations(3)->Unit(benchmark::kMillisecond);

// A present after each frame converts what the frame changed; the reference converts the
// whole screen, as a present did when changes were tracked as one bounding box.
void BM_PresentAfterAFrame(benchmark::State& state) {
  World world(static_cast<int>(state.range(0)));
  std::vector<std::uint32_t> out(1920 * 1080);
  layer::gfx::Present(*world.display, out.data(), 1920 * 4);
  double present = 0, whole = 0, share = 0;
  for (auto _ : state) {
    constexpr int kFrames = 20;
    present = whole = share = 0;
    for (int i = 0; i < kFrames; ++i) {
      RunFrame(world.env.get());
      const auto changes = layer::gfx::TakeChanges(*world.display);
      std::clock_t start = std::clock();
      long long pixels = 0;
      for (const auto& r : changes->rects) {
        layer::gfx::ConvertArea(*world.display, r, out.data() + r.top * 1920 + r.left, 1920 * 4);
        pixels += static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
      }
      present += double(std::clock() - start);
      start = std::clock();
      layer::gfx::ConvertArea(*world.display, {0, 0, 1920, 1080}, out.data(), 1920 * 4);
      whole += double(std::clock() - start);
      share += double(pixels) / (1920.0 * 1080.0) / kFrames;
    }
  }
  state.counters["converted_share"] = share;
  state.counters["present_to_whole"] = whole > 0 ? present / whole : 0;
}
BENCHMARK(BM_PresentAfterAFrame)->Arg(20)->Arg(500)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
