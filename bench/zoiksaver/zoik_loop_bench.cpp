// ZoikSaver's own process loop against its steps alone, measured in the same run: the saver
// application runs headless (its window, the class library's message loop with its idle
// steps, the host presenting at the display's rate) on a 640 x 480 screen for two seconds,
// and then the same number of Zoiklings (612) step on a bare display DC.
//   ratio_to_steps   loop steps per second / bare steps per second (1.0: the loop is free)

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "layer/display.h"
#include "layer/host.h"
#include "layer/paths.h"
#include "win/crt.h"
#include "zoikapp.h"
#include "zoiklist.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 640, kHeight = 480;

// Steps the real window makes, and when the first and the last were made.
struct StepLog {
  long steps = 0;
  Clock::time_point first, last;
};
StepLog gLog;

class CountingWindow : public TZoikWindow {
 public:
  CountingWindow() : TZoikWindow(nullptr, AppName, nullptr) {}
  void AnimateScreen() override {
    TZoikWindow::AnimateScreen();
    const auto now = Clock::now();
    if (gLog.steps++ == 0) gLog.first = now;
    gLog.last = now;
  }
};

class CountingApp : public TZoikApp {
 public:
  CountingApp() : TZoikApp(AppName) {}

 protected:
  void InitScrnSavWindow() override { ScrnSavWindow = new CountingWindow; }
};

// A fresh root and working folder, a headless screen of the bench's size, an end after 2 s.
void PrepareProcess() {
  static bool done = false;
  if (done) return;
  done = true;
  std::string folder = (std::filesystem::temp_directory_path() / "savers-loop-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr || chdir(folder.c_str()) != 0) std::abort();
  setenv("SAVERS_ROOT", (std::filesystem::path(folder) / "root").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("SAVERS_SCREEN", "640x480", 1);
  setenv("SAVERS_SEED", "2024", 1);
  setenv("SAVERS_RUN_MS", "2000", 1);
  layer::ResetRootForTesting();
  static char name[] = "zoik_loop_bench";
  static char* argv[] = {name, nullptr};
  layer::host::Init(1, argv);
}

// Steps per second of StepCurrent alone for `seconds`, on a display DC of the bench's size.
double BareStepsPerSecond(double seconds) {
  auto display = layer::gfx::CreateDisplay(kWidth, kHeight, layer::gfx::DisplayKind::TrueColor);
  HDC hdc = layer::gfx::CreateDisplayDC(display);
  double rate = 0;
  {
    TDC dc(hdc);
    PatBlt(hdc, 0, 0, kWidth, kHeight, WHITENESS);
    MaxX = kWidth - 1;
    MaxY = kHeight - 1;
    Fem = nullptr;
    numZoiks = newZoiks = dedZoiks = dedInfants = numDormant = oldZoiks = 0;
    crt::srand(2024);
    ZoikList list;
    for (int i = 0, n = MaxX * MaxY / 500; i < n; ++i) list.add(dc);
    long steps = 0;
    const auto start = Clock::now();
    auto now = start;
    while (std::chrono::duration<double>(now - start).count() < seconds && !list.empty()) {
      for (int i = 0; i < 1000; ++i) StepCurrent(list, dc);
      steps += 1000;
      now = Clock::now();
    }
    rate = static_cast<double>(steps) / std::chrono::duration<double>(now - start).count();
  }
  layer::gfx::ReleaseDisplayDC(hdc);
  return rate;
}

void BM_ZoikProcessLoop(benchmark::State& state) {
  PrepareProcess();
  double loopRate = 0, bareRate = 0;
  for (auto _ : state) {
    ZoikProgramStart();
    gLog = {};
    {
      CountingApp app;
      app.Run();
    }
    const double seconds = std::chrono::duration<double>(gLog.last - gLog.first).count();
    loopRate = seconds > 0 ? static_cast<double>(gLog.steps - 1) / seconds : 0;
    bareRate = BareStepsPerSecond(1.0);
  }
  state.counters["zoiklings"] = MaxX * MaxY / 500;
  state.counters["loop_steps_per_s"] = loopRate;
  state.counters["bare_steps_per_s"] = bareRate;
  state.counters["ratio_to_steps"] = bareRate > 0 ? loopRate / bareRate : 0;
}
BENCHMARK(BM_ZoikProcessLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
