// A synchronous sndPlaySoundA (Quor30's punishing click plays one) on a private PulseAudio
// server with a null sink, against the sound's own length:
//   ratio   the call's time / the sound's length (goal: <= 1.2)
// Skipped when no PulseAudio server can be started.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "layer/sound.h"
#include "win/sound.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// An 8-bit mono WAVE image of `seconds` at 8000 samples a second.
std::vector<std::uint8_t> Wave(double seconds) {
  const auto samples = static_cast<std::uint32_t>(seconds * 8000);
  std::vector<std::uint8_t> w;
  const auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) w.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  const auto tag = [&](const char* t) { w.insert(w.end(), t, t + 4); };
  tag("RIFF");
  put(36 + samples, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);
  put(1, 2);
  put(8000, 4);
  put(8000, 4);
  put(1, 2);
  put(8, 2);
  tag("data");
  put(samples, 4);
  for (std::uint32_t i = 0; i < samples; ++i) w.push_back(static_cast<std::uint8_t>(128 + (i % 16) * 4));
  return w;
}

// A PulseAudio server of this process's own, with a null sink, for as long as it lives.
class NullSinkServer {
 public:
  NullSinkServer() {
    folder_ = fs::temp_directory_path() / ("sound-bench-" + std::to_string(getpid()));
    fs::create_directories(folder_);
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    setenv("PULSE_RUNTIME_PATH", (folder_ / "pulse").c_str(), 1);
    std::vector<std::string> args = {"pulseaudio",
                                     "--daemonize=no",
                                     "--exit-idle-time=-1",
                                     "--disallow-exit",
                                     "-n",
                                     "--load=module-null-sink",
                                     "--load=module-native-protocol-unix"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "pulseaudio", nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    for (int i = 0; i < 100 && pid_ > 0 && !fs::exists(folder_ / "pulse" / "native"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ~NullSinkServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  bool Up() const { return pid_ > 0 && fs::exists(folder_ / "pulse" / "native"); }

 private:
  fs::path folder_;
  pid_t pid_ = -1;
};

void BM_SynchronousSound(benchmark::State& state) {
  static NullSinkServer server;
  if (!server.Up() || !layer::sys::HasAudioOutput()) {
    state.SkipWithError("no PulseAudio server with a sink");
    return;
  }
  const double seconds = static_cast<double>(state.range(0)) / 1000.0;
  const std::vector<std::uint8_t> wave = Wave(seconds);
  double worst = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    sndPlaySoundA(reinterpret_cast<const char*>(wave.data()), SND_MEMORY | SND_NODEFAULT);
    worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
  }
  state.counters["ratio"] = worst / seconds;
}
BENCHMARK(BM_SynchronousSound)->Arg(300)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
