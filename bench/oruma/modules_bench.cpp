// Every drawing module at 1920x1080 with its defaults, unpaced: one benchmark iteration is one
// frame ("Strength" steps). The counters give the frames a second and the share of one core
// the module takes at the display's 60 frames a second (goal: below 0.25), and, for modules
// that hold a finished picture for many frames (Pattern, Plasma, Stain, Vortex, Effect), the
// share of frames that drew and the share of a core while it draws. Effect's folds are timed
// every frame by BM_EffectEveryFrame, Stain's and Vortex's painting by their own benches.

#include <benchmark/benchmark.h>

#include "frame_rate.h"

namespace {

void BM_ModuleFrame(benchmark::State& state) {
  const int module = static_cast<int>(state.range(0));
  ModuleRun run(module, 1920, 1080, 1);
  run.Frames(1);  // the first frame may clear or build what the later ones reuse
  MeasureFrameRate(state, run, module);
}
BENCHMARK(BM_ModuleFrame)->DenseRange(ModuleBezier, ModuleEffect)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
