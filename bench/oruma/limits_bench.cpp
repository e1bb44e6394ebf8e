// Every module with its controls at their limits and far beyond them (a crafted settings file),
// at 1920x1080, unpaced: one iteration is one frame ("Strength" steps). Reported against the
// same module with its defaults, measured in the same run:
//   worst_frame_ms     the slowest frame
//   ratio_to_defaults  mean frame time / mean frame time with the defaults

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "module_run.h"
#include "runtime/sound_link.h"

namespace {

enum Reach { Defaults, Minimum, Maximum, FarBeyond };

void Stretch(ModuleRecord& r, int reach) {
  for (int i = 0; i < ControlCount; ++i) {
    if (reach == Minimum) r.value[i] = r.rangeLo[i] = r.rangeHi[i] = r.minimum[i];
    if (reach == Maximum) r.value[i] = r.rangeLo[i] = r.rangeHi[i] = r.maximum[i];
    if (reach == FarBeyond && i != StrengthControl) {
      r.source[i] = SourceRandom;
      r.rangeLo[i] = 30000;
      r.rangeHi[i] = 2147483647;
    }
  }
  if (reach == FarBeyond) r.value[StrengthControl] = r.maximum[StrengthControl];
}

// The mean frame of a module with its defaults, measured once per module.
double DefaultFrameMs(int module) {
  static std::map<int, double> measured;
  if (auto it = measured.find(module); it != measured.end()) return it->second;
  ModuleRun run(module, 1920, 1080, 1);
  run.Frames(1);
  const auto begin = std::chrono::steady_clock::now();
  constexpr int kFrames = 20;
  run.Frames(kFrames);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  return measured[module] = ms / kFrames;
}

void BM_ModuleAtItsLimits(benchmark::State& state) {
  const int module = static_cast<int>(state.range(0));
  const int reach = static_cast<int>(state.range(1));
  const double reference = DefaultFrameMs(module);
  ModuleRun run(module, 1920, 1080, 1, [reach](ModuleRecord& r) { Stretch(r, reach); });
  double worst = 0, total = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    run.Frames(1);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    worst = std::max(worst, ms);
    total += ms;
  }
  static const char* const kReaches[] = {"defaults", "minimum", "maximum", "far beyond"};
  state.SetLabel(std::string(ModuleNames[module]) + " " + kReaches[reach]);
  state.counters["worst_frame_ms"] = worst;
  state.counters["ratio_to_defaults"] = total / static_cast<double>(state.iterations()) / reference;
}
// A frame at the ends of some modules takes seconds (Cyclic's thousands of nested shapes):
// a few frames each.
BENCHMARK(BM_ModuleAtItsLimits)
    ->ArgsProduct({benchmark::CreateDenseRange(ModuleBezier, RandomModule, 1), {Minimum, Maximum, FarBeyond}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
