// The modules that hold a finished picture (Pattern, Plasma) or grow into it (Cyclic) cost
// little in a benchmark that mostly sees the held picture or the first frames. These measure
// them while they paint, at 1920x1080: Pattern with Image Duration 0 (one image after
// another), Plasma while a cloud is computed and previewed, Cyclic once its figure has grown.
// The counters are as in the module benchmark: frames a second, and the share of one core at
// 60 frames a second (goal: below 0.25).

#include <benchmark/benchmark.h>

#include <functional>

#include "frame_rate.h"

namespace {

void Measure(benchmark::State& state, int module, int warmup, const std::function<void(ModuleRecord&)>& adjust) {
  ModuleRun run(module, 1920, 1080, 1, adjust);
  run.Frames(warmup);
  MeasureFrameRate(state, run, module);
}

void BM_PatternPainting(benchmark::State& state) {
  Measure(state, ModulePattern, 1, [](ModuleRecord& r) { r.value[3] = 0; });
}
BENCHMARK(BM_PatternPainting)->Unit(benchmark::kMillisecond)->Iterations(900);

void BM_PlasmaComputing(benchmark::State& state) { Measure(state, ModulePlasma, 1, {}); }
BENCHMARK(BM_PlasmaComputing)->Unit(benchmark::kMillisecond)->Iterations(3000);

void BM_CyclicGrown(benchmark::State& state) { Measure(state, ModuleCyclic, 900, {}); }
BENCHMARK(BM_CyclicGrown)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace
