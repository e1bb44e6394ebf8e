// SoundLink's work for each 20 ms of sound: the analysis of one hop (levels, two 4096-point
// FFTs, 16 bands a channel) and its write into the shared sound block. The reference is the
// sound's own time, so the counters are the goals' terms:
//   latency_ms     capture to block: from a hop's arrival to its levels in the block, wall
//                  time (the sound server hands over a hop at a time; goal below 30 ms)
//   ratio_to_goal  latency_ms / 30
//   cpu_percent    processor time per second of sound, as a share of one core (goal below 2)

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "analyser_block.h"
#include "band_analyser.h"
#include "layer/paths.h"
#include "layer/registry_testing.h"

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
    const double tones = 0.2 * std::sin(2 * std::numbers::pi * 110 * t) + 0.1 * std::sin(2 * std::numbers::pi * 440 * t) +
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

}  // namespace
