// Zoikling steps per second on the screen sizes of the first populations (612 Zoiklings on
// 640 x 480, 4,141 on 1920 x 1080), and the cost of presenting the screen after each batch of
// steps as a ratio to the batch itself, both measured in the same run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "layer/display.h"
#include "win/crt.h"
#include "zoiklist.h"

namespace {

using Clock = std::chrono::steady_clock;

// A true-colour screen with a desktop-like gradient and a first population on it.
struct World {
  World(int width, int height) {
    display = layer::gfx::CreateDisplay(width, height, layer::gfx::DisplayKind::TrueColor);
    hdc = layer::gfx::CreateDisplayDC(display);
    dc = std::make_unique<TDC>(hdc);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        SetPixel(hdc, x, y,
                 RGB(static_cast<BYTE>(20 + 80 * x / width), static_cast<BYTE>(100 - 40 * y / height),
                     static_cast<BYTE>(110 + 90 * (x + y) / (width + height))));
    MaxX = width - 1;
    MaxY = height - 1;
    Fem = nullptr;
    numZoiks = newZoiks = dedZoiks = dedInfants = numDormant = oldZoiks = 0;
    crt::srand(2024);
    for (int i = 0, n = MaxX * MaxY / 500; i < n; ++i) list.add(*dc);
    frame.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    width_ = width;
  }
  ~World() {
    dc.reset();
    layer::gfx::ReleaseDisplayDC(hdc);
  }
  void Steps(int n) {
    for (int i = 0; i < n && !list.empty(); ++i) StepCurrent(list, *dc);
  }
  void Present() { layer::gfx::Present(*display, frame.data(), width_ * 4); }

  std::shared_ptr<layer::gfx::Display> display;
  HDC hdc = nullptr;
  std::unique_ptr<TDC> dc;
  ZoikList list;
  std::vector<std::uint32_t> frame;
  int width_ = 0;
};

void BM_ZoikSteps(benchmark::State& state) {
  World world(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  state.counters["zoiklings"] = numZoiks;
  for (auto _ : state) world.Steps(1);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZoikSteps)->Args({640, 480})->Args({1920, 1080});

// One batch is one step of every Zoikling; the present converts what changed into a frame.
// present_per_batch = present time / batch time.
void BM_ZoikBatchThenPresent(benchmark::State& state) {
  World world(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const int batch = numZoiks;
  double stepSeconds = 0, presentSeconds = 0;
  world.Present();
  for (auto _ : state) {
    const auto t0 = Clock::now();
    world.Steps(batch);
    const auto t1 = Clock::now();
    world.Present();
    const auto t2 = Clock::now();
    stepSeconds += std::chrono::duration<double>(t1 - t0).count();
    presentSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["batch_steps"] = batch;
  state.counters["steps_per_s"] =
      benchmark::Counter(stepSeconds > 0 ? batch * static_cast<double>(state.iterations()) / stepSeconds : 0);
  state.counters["present_per_batch"] = stepSeconds > 0 ? presentSeconds / stepSeconds : 0;
}
BENCHMARK(BM_ZoikBatchThenPresent)->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace
