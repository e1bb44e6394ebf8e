// From start to the first presented frame: ZoikSaver's saver on a 1920 x 1080 screen against a
// program that only starts the toolkit and shows one window of the same size, each a process
// of its own (this program run again with a child switch), measured in the same run.
//   extra_ms   saver start to its first frame, less the toolkit's own start (the goal: 200 ms)
//   extra_cpu_ms   the same in processor time (user and system) of the processes, which
//              other load on the machine does not stretch
// The saver's first frame is its window's first paint after its loop has begun; the toolkit
// program's is its window's first paint. Each child ends at once after that frame.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "layer/host.h"
#include "owl/applicat.h"
#include "zoikapp.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Notes the first paint of any widget.
class FirstPaint : public QObject {
 public:
  bool painted = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType()) painted = true;
    return false;
  }
};

int RunToolkitOnly(int argc, char** argv) {
  QApplication app(argc, argv);
  FirstPaint paint;
  app.installEventFilter(&paint);
  QWidget window;
  window.resize(1920, 1080);
  window.show();
  while (!paint.painted) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  std::_Exit(0);
}

FirstPaint* gPaint = nullptr;

// The saver's window: its first step starts watching for a paint; the step after that paint
// ends the process.
class FirstFrameWindow : public TZoikWindow {
 public:
  FirstFrameWindow() : TZoikWindow(nullptr, AppName, nullptr) {}
  void AnimateScreen() override {
    if (gPaint == nullptr) {
      gPaint = new FirstPaint;
      QCoreApplication::instance()->installEventFilter(gPaint);
    } else if (gPaint->painted) {
      std::_Exit(0);
    }
    TZoikWindow::AnimateScreen();
  }
};

class FirstFrameApp : public TZoikApp {
 public:
  FirstFrameApp() : TZoikApp(AppName) {}

 protected:
  void InitScrnSavWindow() override { ScrnSavWindow = new FirstFrameWindow; }
};

int RunSaver(int argc, char** argv) {
  layer::host::Init(argc, argv);
  char switchS[] = "/s";
  char* saverArgs[] = {argv[0], switchS, nullptr};
  owl::SetArguments(2, saverArgs);
  ZoikProgramStart();
  FirstFrameApp app;
  app.Run();
  return 1;  // ended before a frame
}

std::string gSelf;

struct ChildTime {
  double ms = 0;
  double cpuMs = 0;
};

double Ms(const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) * 1e-3; }

// Wall and processor time of one child process, in milliseconds.
ChildTime TimeChild(const char* role) {
  char* args[] = {gSelf.data(), const_cast<char*>(role), nullptr};
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, gSelf.c_str(), nullptr, nullptr, args, environ) != 0) std::abort();
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  ChildTime time;
  time.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  time.cpuMs = Ms(usage.ru_utime) + Ms(usage.ru_stime);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  return time;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_SaverFirstFrame(benchmark::State& state) {
  std::string folder = (std::filesystem::temp_directory_path() / "savers-start-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr || chdir(folder.c_str()) != 0) std::abort();
  setenv("SAVERS_ROOT", (std::filesystem::path(folder) / "root").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("SAVERS_SCREEN", "1920x1080", 1);
  unsetenv("SAVERS_DESKTOP");
  unsetenv("SAVERS_RUN_MS");
  std::vector<double> saver, toolkit, saverCpu, toolkitCpu;
  for (auto _ : state) {
    const ChildTime t = TimeChild("--child-toolkit");
    const ChildTime s = TimeChild("--child-saver");
    toolkit.push_back(t.ms);
    toolkitCpu.push_back(t.cpuMs);
    saver.push_back(s.ms);
    saverCpu.push_back(s.cpuMs);
  }
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  const double s = Median(saver), t = Median(toolkit);
  state.counters["saver_ms"] = s;
  state.counters["toolkit_ms"] = t;
  state.counters["extra_ms"] = s - t;
  state.counters["extra_cpu_ms"] = Median(saverCpu) - Median(toolkitCpu);
}
BENCHMARK(BM_SaverFirstFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  gSelf = std::filesystem::canonical("/proc/self/exe").string();
  if (argc > 1 && std::strcmp(argv[1], "--child-toolkit") == 0) return RunToolkitOnly(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "--child-saver") == 0) return RunSaver(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
