#pragma once
// A fuzz target's private root (SAVERS_ROOT), made once and removed at exit.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "layer/paths.h"
#include "layer/registry_testing.h"

struct FuzzRoot {
  explicit FuzzRoot(const std::string& target) {
    std::string pattern = (std::filesystem::temp_directory_path() / (target + "-fuzz-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    ::setenv("SAVERS_ROOT", (dir / "root").c_str(), 1);
    layer::ResetRootForTesting();
    layer::ResetRegistryForTesting();
  }
  ~FuzzRoot() {
    layer::ResetRegistryForTesting();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  FuzzRoot(const FuzzRoot&) = delete;
  FuzzRoot& operator=(const FuzzRoot&) = delete;

  // Starts over with an empty registry every `every` runs, so that it stays small.
  void RefreshRegistry(unsigned every) {
    if (++runs_ % every != 0) return;
    layer::ResetRegistryForTesting();
    std::error_code ec;
    for (const char* name : {"registry.db", "registry.db-wal", "registry.db-shm"})
      std::filesystem::remove(dir / "root" / name, ec);
  }

  std::filesystem::path dir;

 private:
  unsigned runs_ = 0;
};
