// Whole-process processor time of each saver on a private 1920x1080 X server, paced as a user
// runs it (-root), against a comparable XScreenSaver hack measured in the same run on the same
// server. The X server's own time counts for both. One iteration measures the hack, then the
// saver, over the same seconds.
//   saver_core   the saver's share of one core (its process and the X server's extra)
//   hack_core    the hack's share, the same way
//   ratio        saver_core / hack_core (goals: ZoikSaver <= 3 and saver_core <= 0.05; Quor30
//                with 20 biots <= 2, with 500 saver_core <= 0.15; each of Oruma's modules <= 3)

#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "xvfb.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kHacks = "/usr/libexec/xscreensaver";
constexpr int kWarmUpMs = 2000;
constexpr int kMeasureMs = 6000;

// Processor time a process has used, user and system, in seconds.
double ProcessSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::vector<std::string> fields;
  std::string field;
  for (char c : text.substr(close + 2)) {
    if (c == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field.push_back(c);
    }
  }
  if (fields.size() < 13) return 0;
  // Fields 14 and 15 of the line; 12 and 13 after the state.
  return (std::stod(fields[11]) + std::stod(fields[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Starts `args` with `env` added to this process's environment, its output (and, with
// `dropErrors`, its errors) going nowhere; -1 when it cannot start.
pid_t Spawn(std::vector<std::string> args, const std::vector<std::string>& env, bool dropErrors) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> vars = env;
  for (char** e = environ; *e != nullptr; ++e) vars.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (dropErrors) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// The share of a core `program` takes with the X server's, after a warm-up.
double CoreShare(const Xvfb& x, std::vector<std::string> args, const std::vector<std::string>& env) {
  const pid_t pid = Spawn(std::move(args), env, true);
  if (pid < 0) return -1;
  std::this_thread::sleep_for(std::chrono::milliseconds(kWarmUpMs));
  const double p0 = ProcessSeconds(pid), x0 = ProcessSeconds(x.pid());
  const auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(kMeasureMs));
  const double p1 = ProcessSeconds(pid), x1 = ProcessSeconds(x.pid());
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return ((p1 - p0) + (x1 - x0)) / wall;
}

// A saver with the settings of one case: a profile file's text under drive_c\WINDOWS, and for
// Oruma the saved set made active before it starts (its presets are written at every start).
struct Case {
  const char* saver;
  const char* program;
  const char* hack;
  const char* iniFile = nullptr;
  const char* iniText = nullptr;
  const char* orumaSet = nullptr;
};
const Case kCases[] = {
    {"ZoikSaver speed 2", ZOIKSAVER_PROGRAM, "distort", "WIN.INI", "[ZoikSaver]\nSpeed=2\n"},
    {"ZoikSaver speed 1", ZOIKSAVER_PROGRAM, "distort", "WIN.INI", "[ZoikSaver]\nSpeed=1\n"},
    {"ZoikSaver speed 0", ZOIKSAVER_PROGRAM, "distort", "WIN.INI", "[ZoikSaver]\nSpeed=0\n"},
    {"Oruma.SCR default set", ORUMA_PROGRAM, "swirl"},
    {"Quor30.scr 20 biots", QUOR30_PROGRAM, "galaxy"},
    {"Quor30.scr 500 biots", QUOR30_PROGRAM, "galaxy", "control.ini", "[Screen Saver.Quorvel 3.0]\npopulation=500\n"},
    {"Oruma.SCR [D] Bezier", ORUMA_PROGRAM, "swirl", nullptr, nullptr, "[D] Bezier"},
    {"Oruma.SCR [D] Cyclic", ORUMA_PROGRAM, "swirl", nullptr, nullptr, "[D] Cyclic"},
    {"Oruma.SCR [D] Pattern", ORUMA_PROGRAM, "swirl", nullptr, nullptr, "[D] Pattern"},
    {"Oruma.SCR [D] Plasma", ORUMA_PROGRAM, "swirl", nullptr, nullptr, "[D] Plasma"},
    {"Oruma.SCR [D] Polygon", ORUMA_PROGRAM, "swirl", nullptr, nullptr, "[D] Polygon"},
    {"Oruma.SCR [D] Sphere", ORUMA_PROGRAM, "swirl", nullptr, nullptr, "[D] Sphere"},
    {"Oruma.SCR [D] Stain", ORUMA_PROGRAM, "swirl", nullptr, nullptr, "[D] Stain"},
    {"Oruma.SCR [D] Star", ORUMA_PROGRAM, "swirl", nullptr, nullptr, "[D] Star"},
    {"Oruma.SCR [D] Vortex", ORUMA_PROGRAM, "swirl", nullptr, nullptr, "[D] Vortex"},
};
constexpr int kCaseCount = static_cast<int>(std::size(kCases));

// Runs a program to its end with `env` added, its output dropped; true when it exited with 0.
bool RunToEnd(std::vector<std::string> args, const std::vector<std::string>& env) {
  const pid_t pid = Spawn(std::move(args), env, false);
  if (pid < 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_SaverAgainstHack(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  const std::string hack = std::string(kHacks) + "/" + c.hack;
  if (!fs::exists(hack)) {
    state.SkipWithError("the XScreenSaver hacks are not installed");
    return;
  }
  Xvfb x;
  if (!x.Start("1920x1080x24")) {
    state.SkipWithError("no Xvfb");
    return;
  }
  const fs::path root = fs::temp_directory_path() / ("saver-cpu-bench-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "drive_c" / "WINDOWS");
  if (c.iniFile != nullptr) std::ofstream(root / "drive_c" / "WINDOWS" / c.iniFile) << c.iniText;
  const std::vector<std::string> env = {"SAVERS_ROOT=" + root.string()};
  if (c.orumaSet != nullptr &&
      !RunToEnd({REG_PROGRAM, "add", "HKCU\\Control Panel\\Screen Saver.Oruma", "/v", "Active", "/d", c.orumaSet, "/f"},
                env)) {
    state.SkipWithError("the set could not be made active");
    return;
  }
  double saver = 0, reference = 0;
  for (auto _ : state) {
    reference = CoreShare(x, {hack, "-root"}, {});
    saver = CoreShare(x, {c.program, "-root"}, env);
  }
  fs::remove_all(root);
  state.SetLabel(std::string(c.saver) + " against " + c.hack);
  state.counters["saver_core"] = saver;
  state.counters["hack_core"] = reference;
  state.counters["ratio"] = reference > 0 ? saver / reference : 0;
}
BENCHMARK(BM_SaverAgainstHack)->DenseRange(0, kCaseCount - 1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
