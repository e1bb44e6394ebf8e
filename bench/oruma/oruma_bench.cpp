// The palette engine and the control sources, each against a reference measured in the same
// run, and the whole saver's processor use while paced.
//
//   tick / entries: one palette tick against writing the 236 entries once (goal: below 2)
//   rebuild: a colour-table rebuild with the most smoothing passes a change can take (155)
//   EvaluateSource: per call, Oscillate and a sound source, against one std::sin
//   SaverCpu: Oruma.SCR at 1920x1080, paced, with no drawing module, the first-run "Active" set and
//             each module alone (goal: below 5 % of a core)

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "runtime/module_table.h"
#include "runtime/palette_engine.h"
#include "runtime/settings_store.h"
#include "runtime/sound_link.h"
#include "win/crt.h"
#include "win/gdi.h"
#include "win/registry.h"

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

// The whole saver, paced, at 1920x1080: processor time over wall time of one run of each case.
//   Idle:    only the Random module, which finds no set it may start (every set holds it too):
//            the runtime, the palette thread and the presents alone
//   Active:  the set a fresh root starts with (the Random module picking saved sets)
//   <name>:  that module alone, with its defaults
constexpr int IdleCase = -2;
constexpr int ActiveCase = -1;

HKEY OpenKey(const std::string& path) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return nullptr;
  return key;
}

// A set holding one module with the given control values, made the "Active" one.
void WriteSet(const std::string& setName, int module, const std::array<std::int32_t, ControlCount>& controls) {
  const std::string saver = std::string("Control Panel\\") + SaverName;
  if (HKEY key = OpenKey(saver + "\\Saved\\" + setName + "\\Modules\\" + ModuleNames[module])) {
    for (int i = 0; i < ControlCount; ++i) {
      const std::string name = "Control" + std::to_string(i);
      RegSetValueExA(key, name.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(&controls[i]), 4);
    }
    RegCloseKey(key);
  }
  if (HKEY key = OpenKey(saver)) {
    RegSetValueExA(key, "Active", 0, REG_SZ, reinterpret_cast<const BYTE*>(setName.c_str()),
                   static_cast<DWORD>(setName.size() + 1));
    RegCloseKey(key);
  }
}

// Runs in the child before the saver starts: makes the case's "Active" set. The presets
// ("[D] Bezier" and the others) are written at each start with the defaults.
void PrepareCase(int which) {
  const std::string saved = std::string("Control Panel\\") + SaverName + "\\Saved\\";
  const std::string preset = std::string(PresetPrefix) + " ";
  if (which == ActiveCase) return;
  if (which == IdleCase) {
    // The presets keep keys of their own when written again, so each one holds the Random
    // module too and the Random module, picking saved sets, skips them all.
    for (int m = 0; m < RandomModule; ++m)
      if (HKEY key = OpenKey(saved + preset + ModuleNames[m] + "\\Modules\\" + ModuleNames[RandomModule]))
        RegCloseKey(key);
    WriteSet("Bench Idle", RandomModule, {1, 1, 1000, 0, 1, 1, 0, 0, 0, 1});
  } else if (which == ModuleEffect) {
    WriteSet("Bench Effect", ModuleEffect, {0, 100, 80, 20, 20, 20, 0, 0, 0, 1});
  } else {
    const std::string name = preset + ModuleNames[which];
    if (HKEY key = OpenKey(std::string("Control Panel\\") + SaverName)) {
      RegSetValueExA(key, "Active", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                     static_cast<DWORD>(name.size() + 1));
      RegCloseKey(key);
    }
  }
}

// Processor time (user and system, all threads) a running process has used so far.
double ProcessSeconds(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return 0;
  char line[1024] = {};
  const std::size_t n = std::fread(line, 1, sizeof line - 1, f);
  std::fclose(f);
  line[n] = '\0';
  // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
  const char* p = std::strrchr(line, ')');
  if (p == nullptr) return 0;
  unsigned long utime = 0, stime = 0;
  if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2) return 0;
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Two counters: the share of a core over the whole run (start and end included), and over
// the steady part between 1.5 s and 7.5 s of the 8-second run.
void BM_SaverCpuPaced(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const std::string root = (std::filesystem::temp_directory_path() / "oruma-bench-root").string();
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    std::filesystem::remove_all(root);
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("SAVERS_ROOT", root.c_str(), 1);
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      setenv("SAVERS_SCREEN", "1920x1080", 1);
      setenv("SAVERS_RUN_MS", "8000", 1);
      setenv("SAVERS_SEED", "1", 1);
      unsetenv("SAVERS_UNPACED");
      PrepareCase(which);
      execl(ORUMA_PROGRAM, ORUMA_PROGRAM, "/s", static_cast<char*>(nullptr));
      _exit(127);
    }
    std::this_thread::sleep_until(start + std::chrono::milliseconds(1500));
    const double cpuFrom = ProcessSeconds(pid);
    const auto steadyFrom = Clock::now();
    std::this_thread::sleep_until(start + std::chrono::milliseconds(7500));
    const double steadyCpu = ProcessSeconds(pid) - cpuFrom;
    const double steadyWall = std::chrono::duration<double>(Clock::now() - steadyFrom).count();
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    state.counters["cpu_percent_of_a_core"] = 100.0 * cpu / wall;
    state.counters["steady_percent_of_a_core"] = 100.0 * steadyCpu / steadyWall;
    state.SetIterationTime(wall);
  }
  state.SetLabel(which == IdleCase ? "Idle" : which == ActiveCase ? "Active" : ModuleNames[which]);
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_SaverCpuPaced)
    ->DenseRange(IdleCase, ModuleEffect)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
