// Every drawing module at 1920x1080 with its defaults, unpaced: one benchmark iteration is one
// frame ("Strength" steps). The counters give the frames a second and the share of one core
// the module takes at the display's 60 frames a second (goal: below 0.25).

#include <benchmark/benchmark.h>

#include <chrono>

#include "module_run.h"

namespace {

void BM_ModuleFrame(benchmark::State& state) {
  const int module = static_cast<int>(state.range(0));
  ModuleRun run(module, 1920, 1080, 1);
  run.Frames(1);  // the first frame may clear or build what the later ones reuse
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) run.Frames(1);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  const double fps = static_cast<double>(state.iterations()) / seconds;
  state.SetLabel(ModuleNames[module]);
  state.counters["fps"] = fps;
  state.counters["core_at_60"] = 60.0 / fps;
}
BENCHMARK(BM_ModuleFrame)->DenseRange(ModuleBezier, ModuleEffect)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
