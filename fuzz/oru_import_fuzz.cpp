// Settings file import: any bytes are imported or refused without reading or writing past a
// buffer, and whatever is imported stays below the set's own key.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz_root.h"
#include "runtime/settings_file.h"
#include "win/registry.h"

namespace {

const char SavedKey[] = "Control Panel\\Screen Saver.Oruma\\Saved";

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
  static FuzzRoot root("oru");
  static const std::string file = (root.dir / "input.ORU").string();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const int result = ImportSettingsFile("Fuzz", file.c_str());
  if (result != 0 && result != 1) std::abort();
  if (!OnlyTheSet()) std::abort();
  RegDeleteTreeA(HKEY_CURRENT_USER, "Control Panel\\Screen Saver.Oruma");
  return 0;
}
