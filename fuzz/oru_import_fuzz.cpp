// Settings file import: any bytes are imported or refused without reading or writing past a
// buffer, and whatever is imported stays below the set's own key.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "layer/paths.h"
#include "layer/registry_testing.h"
#include "settings_file.h"
#include "win/registry.h"

namespace {

const char SavedKey[] = "Control Panel\\Screen Saver.Oruma\\Saved";

// A private root, made once and removed at exit.
struct Root {
  Root() {
    std::string pattern = (std::filesystem::temp_directory_path() / "oru-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    file = (dir / "input.ORU").string();
    ::setenv("SAVERS_ROOT", (dir / "root").c_str(), 1);
    layer::ResetRootForTesting();
    layer::ResetRegistryForTesting();
  }
  ~Root() {
    layer::ResetRegistryForTesting();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
  std::string file;
};

// The saved-sets key holds nothing but the set "Fuzz".
bool OnlyTheSet() {
  HKEY saved;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, SavedKey, 0, KEY_READ, &saved) != ERROR_SUCCESS) return true;
  char name[256];
  bool only = true;
  for (DWORD i = 0; only && RegEnumKeyA(saved, i, name, sizeof name) == ERROR_SUCCESS; ++i)
    only = std::string(name) == "Fuzz";
  DWORD values = 0;
  RegQueryInfoKeyA(saved, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                   nullptr);
  RegCloseKey(saved);
  return only && values == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Root root;
  {
    std::ofstream out(root.file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const int result = ImportSettingsFile("Fuzz", root.file.c_str());
  if (result != 0 && result != 1) std::abort();
  if (!OnlyTheSet()) std::abort();
  RegDeleteTreeA(HKEY_CURRENT_USER, "Control Panel\\Screen Saver.Oruma");
  return 0;
}
