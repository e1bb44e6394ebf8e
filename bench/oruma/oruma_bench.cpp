// The palette engine and the control sources, each against a reference measured in the same
// run, and the whole saver's processor use while paced.
//
//   tick / entries: one palette tick against writing the 236 entries once (goal: below 2)
//   rebuild: a colour-table rebuild with the most smoothing passes a change can take (155)
//   EvaluateSource: per call, Oscillate and a sound source, against one std::sin
//   SaverCpu: Oruma.SCR at 1920x1080 with the empty modules, paced (goal: below 5 % of a core)

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "palette_engine.h"
#include "sound_link.h"
#include "win/crt.h"
#include "win/gdi.h"

namespace {

PaletteAnimator* Engine() {
  static PaletteAnimator* engine = [] {
    crt::srand(1);
    PaletteAnimator* a = CreatePaletteAnimator(nullptr);
    a->seconds = 60000;  // no change during the benchmark
    StartPaletteAnimator(a);
    a->crossFading = 0;
    return a;
  }();
  return engine;
}

// The reference: the 236 entries written once and handed to the palette.
void BM_WriteEntriesOnce(benchmark::State& state) {
  PaletteAnimator* a = Engine();
  PALETTEENTRY* e = a->entries->palPalEntry;
  BYTE v = 0;
  for (auto _ : state) {
    for (int i = 0; i < PaletteEntries; ++i) {
      e[i].peRed = v;
      e[i].peGreen = static_cast<BYTE>(v + 1);
      e[i].peBlue = static_cast<BYTE>(v + 2);
      e[i].peFlags = PC_RESERVED;
    }
    AnimatePalette(a->palette, 0, PaletteEntries, e);
    ++v;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_WriteEntriesOnce);

void BM_PaletteTick(benchmark::State& state) {
  PaletteAnimator* a = Engine();
  for (auto _ : state) {
    AnimateTick(a);
    EventTick(a);
    a->animating = 1;  // on no DC the engine would freeze after 237 ticks
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PaletteTick);

void BM_RebuildWith155SmoothingPasses(benchmark::State& state) {
  PaletteAnimator* a = Engine();
  for (auto _ : state) {
    MakeTriangleWave(WaveTable);
    for (int pass = 0; pass < 155; ++pass) SmoothWave(WaveTable);
    for (int i = 0; i < PaletteEntries; ++i)
      for (int c = 0; c < 3; ++c) BuildEntry(a, c, i);
    for (int c = 0; c < 3; ++c) ApplyRamp(a, c);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RebuildWith155SmoothingPasses);

void BM_SinReference(benchmark::State& state) {
  float x = 0.1f;
  for (auto _ : state) {
    x = std::sin(x) + 0.5f;
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_SinReference);

void BM_EvaluateSourceOscillate(benchmark::State& state) {
  float level = 0.5f;
  for (auto _ : state) benchmark::DoNotOptimize(EvaluateSource(SourceOscillate, &level, 7.0f, 0.0f, 200.0f));
}
BENCHMARK(BM_EvaluateSourceOscillate);

void BM_EvaluateSourceSound(benchmark::State& state) {
  SharedSoundBlock* b = SettingsBlock();
  Set(b, AutoGain, 1);
  Set(b, levelUnit, 100);
  Set(b, leftLevel, 30.0f);
  Set(b, rightLevel, 40.0f);
  Set(b, SlowCPU, 0);
  float level = 0.5f;
  for (auto _ : state) benchmark::DoNotOptimize(EvaluateSource(SourceFirstBand + 4, &level, 7.0f, 200.0f, 0.0f));
}
BENCHMARK(BM_EvaluateSourceSound);

// The whole saver, paced, at 1920x1080: processor time over wall time of one run.
void BM_SaverCpuPaced(benchmark::State& state) {
  const std::string root = (std::filesystem::temp_directory_path() / "oruma-bench-root").string();
  for (auto _ : state) {
    std::filesystem::remove_all(root);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("SAVERS_ROOT", root.c_str(), 1);
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      setenv("SAVERS_SCREEN", "1920x1080", 1);
      setenv("SAVERS_RUN_MS", "5000", 1);
      unsetenv("SAVERS_UNPACED");
      execl(ORUMA_PROGRAM, ORUMA_PROGRAM, "/s", static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    state.counters["cpu_percent_of_a_core"] = 100.0 * cpu / wall;
    state.SetIterationTime(wall);
  }
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_SaverCpuPaced)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
