#pragma once
// One frame of a module an iteration, unpaced, counted as the Oruma benches report it: frames
// a second, and the share of one core the module takes at the display's 60 frames a second.

#include <benchmark/benchmark.h>

#include <chrono>

#include "module_run.h"

inline void MeasureFrameRate(benchmark::State& state, ModuleRun& run, int module) {
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) run.Frames(1);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  const double fps = static_cast<double>(state.iterations()) / seconds;
  state.SetLabel(ModuleNames[module]);
  state.counters["fps"] = fps;
  state.counters["core_at_60"] = 60.0 / fps;
}
