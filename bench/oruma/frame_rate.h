#pragma once
// One frame of a module an iteration, unpaced, counted as the Oruma benches report it: frames
// a second, and the share of one core the module takes at the display's 60 frames a second.
// Some modules hold a finished picture for many frames, which cost next to nothing: the share
// of frames that drew, and the share of a core while the module draws (its drawing frames
// alone at 60 a second), say what the average hides.

#include <benchmark/benchmark.h>

#include <chrono>

#include "module_run.h"

inline void MeasureFrameRate(benchmark::State& state, ModuleRun& run, int module) {
  using Clock = std::chrono::steady_clock;
  double seconds = 0, drawingSeconds = 0;
  long drawing = 0;
  run.Drew();  // what came before the first measured frame
  for (auto _ : state) {
    const auto begin = Clock::now();
    run.Frames(1);
    const double frame = std::chrono::duration<double>(Clock::now() - begin).count();
    seconds += frame;
    state.PauseTiming();
    if (run.Drew()) {
      ++drawing;
      drawingSeconds += frame;
    }
    state.ResumeTiming();
  }
  const double fps = static_cast<double>(state.iterations()) / seconds;
  state.SetLabel(ModuleNames[module]);
  state.counters["fps"] = fps;
  state.counters["core_at_60"] = 60.0 / fps;
  state.counters["drawing_share"] = static_cast<double>(drawing) / static_cast<double>(state.iterations());
  state.counters["core_at_60_drawing"] = drawing > 0 ? 60.0 * drawingSeconds / static_cast<double>(drawing) : 0.0;
}
