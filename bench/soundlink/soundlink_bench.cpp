// SoundLink's work for each 20 ms of sound: the analysis of one hop (levels, two 4096-point
// FFTs, 16 bands a channel) and its write into the shared sound block. The reference is the
// sound's own time, so the counters are the goals' terms:
//   latency_ms     capture to block: from a hop's arrival to its levels in the block, wall
//                  time (the sound server hands over a hop at a time; goal below 30 ms)
//   ratio_to_goal  latency_ms / 30
//   cpu_percent    processor time per second of sound, as a share of one core (goal below 2)
//
// WholeProgram runs the built program on a WAVE file of music, with its window shown (on the
// display of DISPLAY, else offscreen) or minimised as the saver starts it ("/PPLAY"), and
// counts the processor time of all its threads over the middle of the play, past the start:
//   cpu_percent    as above, for the whole program (goal below 2)
//   ratio_to_goal  cpu_percent / 2

#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "analyser_block.h"
#include "band_analyser.h"
#include "layer/paths.h"
#include "layer/registry_testing.h"
#include "test_signals.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr unsigned kRate = 48000;

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void UseFreshRoot() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "savers-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    setenv("SAVERS_ROOT", (fs::path(pattern) / "root").c_str(), 1);
    layer::ResetRootForTesting();
    layer::ResetRegistryForTesting();
    return fs::path(pattern);
  }();
  (void)folder;
}

// A second of something like music: a beat, a bass line, chords and noise.
std::vector<float> Music() {
  std::vector<float> out(2 * kRate);
  unsigned noise = 12345;
  for (unsigned i = 0; i < kRate; ++i) {
    const double t = double(i) / kRate;
    const double beat = std::exp(-std::fmod(t, 0.5) / 0.08) * std::sin(2 * std::numbers::pi * 60 * t);
    const double tones = 0.2 * std::sin(2 * std::numbers::pi * 110 * t) +
                         0.1 * std::sin(2 * std::numbers::pi * 440 * t) +
                         0.05 * std::sin(2 * std::numbers::pi * 3300 * t);
    noise = noise * 1103515245u + 12345u;
    const double hiss = 0.02 * ((noise >> 16) / 32768.0 - 1.0);
    out[2 * i] = static_cast<float>(0.5 * beat + tones + hiss);
    out[2 * i + 1] = static_cast<float>(0.4 * beat + tones - hiss);
  }
  return out;
}

void HopToBlock(benchmark::State& state) {
  UseFreshRoot();
  std::string error;
  auto block = AnalyserBlock::Open(&error);
  if (!block) {
    state.SkipWithError(error.c_str());
    return;
  }
  BandAnalyser analyser(kRate);
  const std::vector<float> music = Music();
  const std::size_t hop = 2 * analyser.HopFrames();
  const std::size_t hops = music.size() / hop;
  std::size_t next = 0;
  std::size_t frames = 0;
  const auto publish = [&](const SoundFrame& f) {
    block->Publish(f);
    ++frames;
  };
  double wall = 0.0, cpu = 0.0;
  for (auto _ : state) {
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuSeconds();
    analyser.Push(std::span<const float>(music.data() + next * hop, hop), publish);
    cpu += ThreadCpuSeconds() - cpuStart;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    next = (next + 1) % hops;
  }
  benchmark::DoNotOptimize(frames);
  const double n = static_cast<double>(state.iterations());
  const double hopSeconds = double(analyser.HopFrames()) / kRate;
  state.counters["latency_ms"] = 1000.0 * wall / n;
  state.counters["ratio_to_goal"] = 1000.0 * wall / n / 30.0;
  state.counters["cpu_percent"] = 100.0 * cpu / n / hopSeconds;
}
BENCHMARK(HopToBlock)->Unit(benchmark::kMicrosecond);

// User and system time of a process so far, in seconds; negative when it cannot be read.
double ProcessCpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return -1.0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double ticks = 0.0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i == 14 || i == 15) ticks += std::stod(field);  // utime, stime
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void WholeProgram(benchmark::State& state, bool minimised) {
  UseFreshRoot();
  constexpr double kSeconds = 12.0, kFrom = 2.0, kTo = 11.0;
  const std::vector<float> second = Music();
  Samples music;
  for (int i = 0; i < static_cast<int>(kSeconds); ++i) music.insert(music.end(), second.begin(), second.end());
  const fs::path wave = fs::path(std::getenv("SAVERS_ROOT")).parent_path() / "music.wav";
  WriteWave(wave, kRate, music);
  if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  unsetenv("DBUS_SESSION_BUS_ADDRESS");  // no media player's titles to follow

  double cpu = 0.0;
  for (auto _ : state) {
    std::vector<std::string> args = {SOUNDLINK_PROGRAM, "--input", wave.string()};
    if (minimised) args.emplace_back("/PPLAY");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, SOUNDLINK_PROGRAM, nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("cannot start SoundLink");
      return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(kFrom));
    const double start = ProcessCpuSeconds(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(kTo - kFrom));
    const double end = ProcessCpuSeconds(pid);
    int status = 0;
    waitpid(pid, &status, 0);
    if (start < 0 || end < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("SoundLink did not play the file to its end");
      return;
    }
    cpu += end - start;
  }
  const double percent = 100.0 * cpu / static_cast<double>(state.iterations()) / (kTo - kFrom);
  state.counters["cpu_percent"] = percent;
  state.counters["ratio_to_goal"] = percent / 2.0;
}
BENCHMARK_CAPTURE(WholeProgram, shown, false)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(WholeProgram, minimised, true)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
