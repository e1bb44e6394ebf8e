// Peak memory of each saver run full screen for 120 frames, headless, on a 1920x1080 and a
// 3840x2160 screen (the offscreen toolkit keeps its picture of the window as a display
// server's would). One process a run, its peak resident set taken when it has ended.
//   peak_mb   the process's peak resident memory
//   goal_mb   60 at 1920x1080, 100 at 3840x2160

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Saver {
  const char* name;
  const char* program;
};
const Saver kSavers[] = {
    {"Oruma.SCR", ORUMA_PROGRAM}, {"Quor30.scr", QUOR30_PROGRAM}, {"ZoikSaver", ZOIKSAVER_PROGRAM}};

// The peak resident memory of `program /s` in kilobytes, or -1 when it does not run.
long PeakKb(const char* program, const std::string& screen, const fs::path& root) {
  std::vector<std::string> vars = {"SAVERS_ROOT=" + root.string(), "SAVERS_SCREEN=" + screen, "SAVERS_RUN_FRAMES=120",
                                   "QT_QPA_PLATFORM=offscreen"};
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string v = *e;
    if (v.rfind("SAVERS_", 0) != 0 && v.rfind("QT_QPA_PLATFORM=", 0) != 0) vars.push_back(v);
  }
  std::vector<char*> envp;
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string path = program, saver = "/s";
  char* argv[] = {path.data(), saver.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, root.c_str());
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return -1;
  return usage.ru_maxrss;
}

void BM_SaverPeakMemory(benchmark::State& state) {
  const Saver& saver = kSavers[state.range(0)];
  const bool large = state.range(1) != 0;
  const std::string screen = large ? "3840x2160" : "1920x1080";
  const fs::path root = fs::temp_directory_path() / ("saver-memory-bench-" + std::to_string(getpid()));
  long peak = 0;
  for (auto _ : state) {
    fs::remove_all(root);
    fs::create_directories(root);
    peak = PeakKb(saver.program, screen, root);
    if (peak < 0) {
      state.SkipWithError("the saver did not run to its end");
      break;
    }
  }
  fs::remove_all(root);
  state.SetLabel(std::string(saver.name) + " at " + screen);
  state.counters["peak_mb"] = static_cast<double>(peak) / 1024.0;
  state.counters["goal_mb"] = large ? 100 : 60;
}
BENCHMARK(BM_SaverPeakMemory)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
