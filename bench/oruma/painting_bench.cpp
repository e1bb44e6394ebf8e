// The modules that paint an image over many frames and then hold it, measured while they
// paint (Stain, Vortex), and the Effect module with an effect at every frame, each kind of
// effect alone. 1920x1080, unpaced; the counters are as in the modules' frame benchmark.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "module_run.h"

namespace {

// `frames` frames of a module, made again (outside the timing) before it would hold.
void Measure(benchmark::State& state, int module, int frames, const std::function<void(ModuleRecord&)>& adjust) {
  std::unique_ptr<ModuleRun> run;
  int left = 0;
  double seconds = 0;
  for (auto _ : state) {
    if (left == 0) {
      state.PauseTiming();
      run.reset();
      run = std::make_unique<ModuleRun>(module, 1920, 1080, 1, adjust);
      left = frames;
      state.ResumeTiming();
    }
    const auto begin = std::chrono::steady_clock::now();
    run->Frames(1);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    --left;
  }
  const double fps = static_cast<double>(state.iterations()) / seconds;
  state.SetLabel(ModuleNames[module]);
  state.counters["fps"] = fps;
  state.counters["core_at_60"] = 60.0 / fps;
}

// Stain paints 541 rings at four a frame; Vortex collapses after about 200 rings.
void BM_StainPainting(benchmark::State& state) { Measure(state, ModuleStain, 130, {}); }
void BM_VortexPainting(benchmark::State& state) { Measure(state, ModuleVortex, 150, {}); }

void BM_EffectEveryFrame(benchmark::State& state) {
  const int type = static_cast<int>(state.range(0));
  Measure(state, ModuleEffect, 60, [type](ModuleRecord& r) {
    r.value[0] = type;
    r.value[3] = 0;
  });
}

BENCHMARK(BM_StainPainting)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VortexPainting)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EffectEveryFrame)->ArgsProduct({{0, 1, 5, 11, 17, 18, 25}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
