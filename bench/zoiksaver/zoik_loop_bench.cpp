// ZoikSaver's own process loop against its steps alone, measured in the same run: the saver
// application runs headless (its window, the class library's message loop with its idle
// steps, the host presenting at the display's rate) on a 640 x 480 screen for a fixed number
// of steps, and then the same number of Zoiklings (612) step on a bare display DC. Both count the
// thread's processor time, so that other load on the machine does not tilt the ratio.
//   ratio_to_steps   loop steps per second / bare steps per second (1.0: the loop is free)

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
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

// The calling thread's processor time in seconds.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

constexpr int kWidth = 640, kHeight = 480;

// Steps the real window makes; the processor time is read at the first step and then at
// every 1024th (a read costs a system call, too much for every step).
struct StepLog {
  long steps = 0;
  double first = 0;
  long lastSteps = 0;
  double last = 0;
};
StepLog gLog;
// The window's run ends after as many steps, whatever the machine's speed, so that every
// repetition measures the same work.
constexpr long kLoopSteps = 1L << 20;

class CountingWindow : public TZoikWindow {
 public:
  CountingWindow() : TZoikWindow(nullptr, AppName, nullptr) {}
  void AnimateScreen() override {
    TZoikWindow::AnimateScreen();
    if (gLog.steps == kLoopSteps) PostMessage(WM_CLOSE);
    if (gLog.steps++ % 1024 != 0) return;
    const double now = ThreadSeconds();
    if (gLog.steps == 1) gLog.first = now;
    gLog.lastSteps = gLog.steps - 1;
    gLog.last = now;
  }
};

class CountingApp : public TZoikApp {
 public:
  CountingApp() : TZoikApp(AppName) {}

 protected:
  void InitScrnSavWindow() override { ScrnSavWindow = new CountingWindow; }
};

// A fresh root and working folder, a headless screen of the bench's size.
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
  setenv("SAVERS_UNPACED", "1", 1);  // the designed loop, stepping on every idle pass
  layer::ResetRootForTesting();
  static char name[] = "zoik_loop_bench";
  static char* argv[] = {name, nullptr};
  layer::host::Init(1, argv);
}

// Steps per second of StepCurrent alone for `seconds`, on a display DC of the bench's size
// showing the same desktop picture as the saver's window.
double BareStepsPerSecond(double seconds) {
  auto display = layer::gfx::CreateDisplay(kWidth, kHeight, layer::gfx::DisplayKind::TrueColor);
  HDC hdc = layer::gfx::CreateDisplayDC(display);
  double rate = 0;
  {
    TDC dc(hdc);
    const layer::host::Picture& desktop = layer::host::DesktopPicture();
    const BITMAPINFO info = layer::host::DibHeaderOf(desktop);
    SetDIBitsToDevice(hdc, 0, 0, kWidth, kHeight, 0, 0, 0, static_cast<UINT>(desktop.height), desktop.pixels.data(),
                      &info, DIB_RGB_COLORS);
    MaxX = kWidth - 1;
    MaxY = kHeight - 1;
    Fem = nullptr;
    numZoiks = newZoiks = dedZoiks = dedInfants = numDormant = oldZoiks = 0;
    crt::srand(2024);
    ZoikList list;
    for (int i = 0, n = MaxX * MaxY / 500; i < n; ++i) list.add(dc);
    long steps = 0;
    const double start = ThreadSeconds();
    double now = start;
    while (now - start < seconds && !list.empty()) {
      for (int i = 0; i < 1024; ++i) StepCurrent(list, dc);
      steps += 1024;
      now = ThreadSeconds();
    }
    rate = static_cast<double>(steps) / (now - start);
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
    const double seconds = gLog.last - gLog.first;
    loopRate = seconds > 0 ? static_cast<double>(gLog.lastSteps) / seconds : 0;
    bareRate = BareStepsPerSecond(1.0);
  }
  state.counters["zoiklings"] = MaxX * MaxY / 500;
  state.counters["loop_steps_per_s"] = loopRate;
  state.counters["bare_steps_per_s"] = bareRate;
  state.counters["ratio_to_steps"] = bareRate > 0 ? loopRate / bareRate : 0;
}
BENCHMARK(BM_ZoikProcessLoop)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace
