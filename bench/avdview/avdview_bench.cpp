// Listing a catalogue of 65,536 CDs against reading the same file through the same calls,
// measured in the same run:
//   ratio_to_read         against reading the whole file in 64 KiB blocks (the fastest read)
//   ratio_to_field_reads  against reading it one field at a time, a ReadFile call for every
//                         header field, record field and data block, as the format is laid out
// The listing is linear in the catalogue: the time per CD is the same for 4,096 and 65,536 CDs.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "avd_writer.h"
#include "catalogue.h"
#include "layer/paths.h"
#include "win/files.h"

namespace {

constexpr std::uint32_t CDS = 65536;

// The temporary folder of the run, removed at exit.
char gFolder[4096];

void RemoveFolder() {
  std::error_code error;
  std::filesystem::remove_all(gFolder, error);
}

// A catalogue file in a fresh root of its own, made once for the whole run.
const std::string& CataloguePath() {
  static const std::string path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "savers-bench-XXXXXX").string();
    if (pattern.size() >= sizeof gFolder || mkdtemp(pattern.data()) == nullptr) std::abort();
    pattern.copy(gFolder, pattern.size());
    std::atexit(RemoveFolder);
    setenv("SAVERS_ROOT", (std::filesystem::path(pattern) / "root").c_str(), 1);
    layer::ResetRootForTesting();
    std::string file = (std::filesystem::path(pattern) / "discs.avd").string();
    if (!avdsample::WriteWholeFile(file, avdsample::SampleCatalogue(CDS, 1))) std::abort();
    return file;
  }();
  return path;
}

// The first 4,096 CDs of the same catalogue, for the time per CD.
const std::string& SmallCataloguePath() {
  static const std::string path = [] {
    std::string file = std::filesystem::path(CataloguePath()).replace_filename("small.avd").string();
    if (!avdsample::WriteWholeFile(file, avdsample::SampleCatalogue(4096, 1))) std::abort();
    return file;
  }();
  return path;
}

// The reference: the whole file through CreateFileA and ReadFile in 64 KiB blocks.
std::size_t ReadWholeFile(const std::string& path) {
  static std::vector<BYTE> buffer(64 * 1024);
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) std::abort();
  std::size_t total = 0;
  DWORD got = 0;
  while (ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got > 0) total += got;
  CloseHandle(file);
  return total;
}

// The second reference: every field with its own ReadFile call.
std::size_t ReadFieldByField(const std::string& path) {
  static std::vector<BYTE> data(AVD_MAX_CD_DATA);
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) std::abort();
  DWORD field[3];
  DWORD got = 0;
  std::size_t total = 0;
  for (DWORD& value : field) {
    ReadFile(file, &value, 4, &got, nullptr);
    total += got;
  }
  for (DWORD i = 0; i < field[2]; ++i) {
    DWORD record[3] = {0, 0, 0};
    for (DWORD& value : record) {
      ReadFile(file, &value, 4, &got, nullptr);
      total += got;
    }
    if (record[0] > AVD_MAX_CD_DATA) std::abort();
    ReadFile(file, data.data(), record[0], &got, nullptr);
    total += got;
  }
  CloseHandle(file);
  return total;
}

void BM_ReadCatalogueFile(benchmark::State& state) {
  const std::string& path = CataloguePath();
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = ReadWholeFile(path);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ReadCatalogueFile)->Unit(benchmark::kMillisecond);

void BM_ReadCatalogueFieldByField(benchmark::State& state) {
  const std::string& path = CataloguePath();
  for (auto _ : state) benchmark::DoNotOptimize(ReadFieldByField(path));
}
BENCHMARK(BM_ReadCatalogueFieldByField)->Unit(benchmark::kMillisecond);

// Each iteration reads the file both ways (the references) and lists it once; the time
// reported is the listing's, the ratios are listing over reading, summed over all iterations.
void BM_ShowCatalogue(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::string& path = state.range(0) == CDS ? CataloguePath() : SmallCataloguePath();
  std::string listing;
  double readSeconds = 0;
  double fieldSeconds = 0;
  double listSeconds = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    benchmark::DoNotOptimize(ReadWholeFile(path));
    auto read = Clock::now();
    benchmark::DoNotOptimize(ReadFieldByField(path));
    auto fieldsRead = Clock::now();
    if (ShowCatalogue(listing, path.c_str()) != 1) state.SkipWithError("listing failed");
    auto listed = Clock::now();
    readSeconds += std::chrono::duration<double>(read - start).count();
    fieldSeconds += std::chrono::duration<double>(fieldsRead - read).count();
    double seconds = std::chrono::duration<double>(listed - fieldsRead).count();
    listSeconds += seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["ratio_to_read"] = readSeconds > 0 ? listSeconds / readSeconds : 0;
  state.counters["ratio_to_field_reads"] = fieldSeconds > 0 ? listSeconds / fieldSeconds : 0;
  state.counters["us_per_CD"] = listSeconds * 1e6 / static_cast<double>(state.iterations() * state.range(0));
  state.counters["listing_MB"] = static_cast<double>(listing.size()) / 1e6;
}
BENCHMARK(BM_ShowCatalogue)->Arg(4096)->Arg(CDS)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
