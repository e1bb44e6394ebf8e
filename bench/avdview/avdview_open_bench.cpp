// The AVDVIEW program opening a catalogue of 65,536 CDs, as a process of its own started with
// the file on its command line and asked to close as soon as it runs, measured in the same run
// against the same program opening an empty catalogue (the cost of starting) and against
// reading the file once:
//   beyond_read_s   open time, less the empty catalogue's, less the read (the goal: 1 s)
//   beyond_read_cpu_s  the same in processor time (user and system) of the processes, which
//                   other load on the machine does not stretch
//   peak_MB         the process's peak resident size (the goal: 150 MB)
// for the sample catalogue and for one of the same count whose CDs have long names.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "avd_writer.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t CDS = 65536;

std::string gFolder;

void RemoveFolder() {
  std::error_code error;
  std::filesystem::remove_all(gFolder, error);
}

const std::string& Folder() {
  if (gFolder.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "savers-open-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    gFolder = pattern;
    std::atexit(RemoveFolder);
    setenv("SAVERS_ROOT", (std::filesystem::path(gFolder) / "root").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("SAVERS_RUN_MS", "1", 1);
    unsetenv("SAVERS_CAPTURE");
    unsetenv("SAVERS_DUMP");
  }
  return gFolder;
}

// CDs of two tracks by different artists, every title, artist and name longer than the
// viewer keeps (63 characters), so that every line of the listing is a long one.
avdsample::Bytes LongNameCatalogue(std::uint32_t count) {
  avdsample::Bytes out;
  avdsample::PutHeader(out, count);
  const std::string filler(120, 'x');
  for (std::uint32_t i = 0; i < count; ++i) {
    avdsample::Cd cd;
    cd.id = i;
    cd.title = "Title " + std::to_string(i) + " " + filler;
    for (int t = 0; t < 2; ++t) {
      cd.artists.push_back(avdsample::Text("Artist " + std::to_string(i * 2 + t) + " " + filler));
      cd.names.push_back(avdsample::Text("Track " + std::to_string(t) + " of " + std::to_string(i) + " " + filler));
    }
    avdsample::PutCd(out, cd, true);
  }
  return out;
}

std::string MakeFile(const char* name, const avdsample::Bytes& bytes) {
  std::string path = (std::filesystem::path(Folder()) / name).string();
  if (!avdsample::WriteWholeFile(path, bytes)) std::abort();
  return path;
}

struct ChildRun {
  double seconds = 0;
  double cpuSeconds = 0;
  double peakMb = 0;
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

ChildRun RunViewer(const std::string& file) {
  std::string program = AVDVIEW_PROGRAM;
  std::string argument = file;
  char* args[] = {program.data(), argument.data(), nullptr};
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, args, environ) != 0) std::abort();
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  ChildRun run;
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  return run;
}

double ReadSeconds(const std::string& file) {
  const auto start = Clock::now();
  std::ifstream in(file, std::ios::binary);
  std::vector<char> block(64 * 1024);
  std::size_t total = 0;
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
    total += static_cast<std::size_t>(in.gcount());
  benchmark::DoNotOptimize(total);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_OpenCatalogue(benchmark::State& state) {
  const std::string empty = MakeFile("empty.avd", avdsample::SampleCatalogue(0, 1));
  const std::string file = state.range(0) == 0 ? MakeFile("sample.avd", avdsample::SampleCatalogue(CDS, 1))
                                               : MakeFile("long.avd", LongNameCatalogue(CDS));
  double beyond = 0, beyondCpu = 0, peak = 0, open = 0;
  for (auto _ : state) {
    const ChildRun base = RunViewer(empty);
    const ChildRun run = RunViewer(file);
    const double read = ReadSeconds(file);
    open = run.seconds;
    beyond = run.seconds - base.seconds - read;
    beyondCpu = run.cpuSeconds - base.cpuSeconds - read;
    peak = run.peakMb;
    state.SetIterationTime(run.seconds);
  }
  state.SetLabel(state.range(0) == 0 ? "sample" : "long names");
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
  state.counters["open_s"] = open;
  state.counters["beyond_read_s"] = beyond;
  state.counters["beyond_read_cpu_s"] = beyondCpu;
  state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_OpenCatalogue)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
