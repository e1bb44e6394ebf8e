// The reg tool on large inputs against copying the file involved once, measured in the same
// run: ratio_to_copy is the command's time over the copy's, summed over all iterations;
// cpu_ratio_to_copy the same in processor time (user and system), which a busy machine
// distorts less:
//   Import/400000       `reg import` of one value written over 400,000 continued hex lines
//   ImportWide/200000   `reg import` of one key with 200,000 values
//   ExportDeep/4000     `reg export` of a key 4,000 keys deep (the file grows with the
//                       square of the depth: every section names its whole path, so a key
//                       200,000 deep would make a file of about 40 GB)
//   ExportWide/200000   `reg export` of a key holding 200,000 values
// The copy is CopyFileA, which writes the copy whole and flushes it, as every file the
// programs write is written. The commands are linear: a deeper or wider key costs the same
// per byte of the file, which ns_per_file_byte shows (for ExportDeep: each section costs
// the length of its path, the same at depth 1,000 and 4,000).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "layer/paths.h"
#include "layer/registry_testing.h"
#include "layer/registry_transaction.h"
#include "layer/whole_file.h"
#include "win/files.h"
#include "win/registry.h"

namespace {

namespace fs = std::filesystem;

char gFolder[4096];

void RemoveFolder() {
  std::error_code error;
  fs::remove_all(gFolder, error);
}

// A fresh root of the run's own, made once.
const fs::path& Folder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "savers-bench-XXXXXX").string();
    if (pattern.size() >= sizeof gFolder || mkdtemp(pattern.data()) == nullptr) std::abort();
    pattern.copy(gFolder, pattern.size());
    std::atexit(RemoveFolder);
    setenv("SAVERS_ROOT", (fs::path(pattern) / "root").c_str(), 1);
    layer::ResetRootForTesting();
    layer::ResetRegistryForTesting();
    return fs::path(pattern);
  }();
  return folder;
}

// Runs a reg command with its "completed successfully" line kept off the report.
int Reg(std::vector<std::string_view> args) {
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, STDOUT_FILENO);
  const int status = reg::RunCommand(args);
  std::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(null);
  ::close(saved);
  return status;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Wall and processor time of one run of `work`.
struct Times {
  double wall = 0, cpu = 0;
  Times& operator+=(const Times& o) {
    wall += o.wall;
    cpu += o.cpu;
    return *this;
  }
};
template <typename Work>
Times Measure(Work&& work) {
  const double cpu = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  work();
  return Times{Seconds(std::chrono::steady_clock::now() - start), CpuSeconds() - cpu};
}

Times CopyOnce(const fs::path& file) {
  const std::string copy = (file.parent_path() / "copy.reg").string();
  return Measure([&] {
    if (!CopyFileA(file.c_str(), copy.c_str(), FALSE)) std::abort();
  });
}

void Report(benchmark::State& state, const Times& run, const Times& copy, const fs::path& file) {
  state.counters["ratio_to_copy"] = run.wall / copy.wall;
  state.counters["cpu_ratio_to_copy"] = run.cpu / copy.cpu;
  const auto bytes = static_cast<double>(fs::file_size(file));
  state.counters["file_MB"] = bytes / 1e6;
  state.counters["ns_per_file_byte"] = run.wall * 1e9 / (bytes * static_cast<double>(state.iterations()));
}

// A REGEDIT4 file with one binary value continued over `lines` lines of 25 bytes each.
fs::path ImportFile(int lines) {
  const fs::path file = Folder() / ("import-" + std::to_string(lines) + ".reg");
  if (fs::exists(file)) return file;
  std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Bench]\n\"Big\"=hex:";
  char item[4];
  for (int line = 0; line < lines; ++line) {
    text += line == 0 ? "" : "  ";
    for (int i = 0; i < 25; ++i) {
      std::snprintf(item, sizeof item, "%02x", (line * 25 + i) & 0xff);
      text += item;
      if (line + 1 < lines || i + 1 < 25) text += ',';
    }
    text += line + 1 < lines ? "\\\n" : "\n";
  }
  if (!layer::WriteWholeFile(file.string(), text, false)) std::abort();
  return file;
}

// Imports `file` once an iteration, against one copy of it.
void ImportEach(benchmark::State& state, const fs::path& file) {
  Times copy, run;
  for (auto _ : state) {
    copy += CopyOnce(file);
    const Times once = Measure([&] {
      if (Reg({"import", file.c_str()}) != 0) state.SkipWithError("import failed");
    });
    run += once;
    state.SetIterationTime(once.wall);
  }
  Report(state, run, copy, file);
}

void BM_Import(benchmark::State& state) { ImportEach(state, ImportFile(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_Import)->Name("Import")->Arg(40000)->Arg(400000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A REGEDIT4 file with one key holding `values` binary values of 8 bytes.
fs::path ImportWideFile(int values) {
  const fs::path file = Folder() / ("import-wide-" + std::to_string(values) + ".reg");
  if (fs::exists(file)) return file;
  std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\BenchWide]\n";
  char line[64];
  for (int i = 0; i < values; ++i) {
    std::snprintf(line, sizeof line, "\"Value %d\"=hex:%02x,%02x,%02x,01,02,03,04,05\n", i, i & 0xff, (i >> 8) & 0xff,
                  (i >> 16) & 0xff);
    text += line;
  }
  text += "\n";
  if (!layer::WriteWholeFile(file.string(), text, false)) std::abort();
  return file;
}

void BM_ImportWide(benchmark::State& state) { ImportEach(state, ImportWideFile(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_ImportWide)->Name("ImportWide")->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond);

// HKEY_CURRENT_USER\Software\<name> made once by `fill` inside one transaction.
void MakeKey(const std::string& name, const std::function<void(HKEY)>& fill) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, ("Software\\" + name).c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
    RegCloseKey(key);
    return;
  }
  layer::RunRegistryTransaction([&]() -> LONG {
    if (RegCreateKeyA(HKEY_CURRENT_USER, ("Software\\" + name).c_str(), &key) != ERROR_SUCCESS) std::abort();
    fill(key);
    RegCloseKey(key);
    return ERROR_SUCCESS;
  });
}

void Export(benchmark::State& state, const std::string& name) {
  const fs::path file = Folder() / (name + ".reg");
  const std::string keyPath = "HKCU\\Software\\" + name;
  Times copy, run;
  for (auto _ : state) {
    const Times once = Measure([&] {
      if (Reg({"export", keyPath, file.c_str(), "/y"}) != 0) state.SkipWithError("export failed");
    });
    run += once;
    state.SetIterationTime(once.wall);
    copy += CopyOnce(file);
  }
  Report(state, run, copy, file);
}

void BM_ExportDeep(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  const std::string name = "Deep" + std::to_string(depth);
  Folder();
  MakeKey(name, [&](HKEY top) {
    HKEY key = top;
    for (int i = 0; i < depth; ++i) {
      HKEY child = nullptr;
      if (RegCreateKeyA(key, "d", &child) != ERROR_SUCCESS) std::abort();
      BYTE level[4] = {static_cast<BYTE>(i), static_cast<BYTE>(i >> 8), 0, 0};
      RegSetValueExA(child, "level", 0, REG_DWORD, level, 4);
      if (key != top) RegCloseKey(key);
      key = child;
    }
    if (key != top) RegCloseKey(key);
  });
  Export(state, name);
}
BENCHMARK(BM_ExportDeep)->Name("ExportDeep")->Arg(1000)->Arg(4000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ExportWide(benchmark::State& state) {
  const int values = static_cast<int>(state.range(0));
  const std::string name = "Wide" + std::to_string(values);
  Folder();
  MakeKey(name, [&](HKEY key) {
    for (int i = 0; i < values; ++i) {
      const std::string value = "Value " + std::to_string(i);
      BYTE data[8] = {static_cast<BYTE>(i), static_cast<BYTE>(i >> 8), static_cast<BYTE>(i >> 16), 1, 2, 3, 4, 5};
      RegSetValueExA(key, value.c_str(), 0, REG_BINARY, data, sizeof data);
    }
  });
  Export(state, name);
}
BENCHMARK(BM_ExportWide)->Name("ExportWide")->Arg(20000)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
