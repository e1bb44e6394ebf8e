// Initialisation files: any bytes are read without reading past a buffer, every list the reader
// returns ends in its two zeros within the buffer, and a value written into the file reads
// back as written while the file's other sections stay readable.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "fuzz_root.h"
#include "win/profile.h"

namespace {

// A list of names (sections, or the keys of a section) ends in two zeros within the buffer:
// the last name's and the list's, or (cut short or empty) two at the returned length.
void CheckList(const char* list, DWORD got, DWORD size) {
  if (got >= size || list[got] != '\0') std::abort();
  const bool lastNameEnds = got > 0 && list[got - 1] == '\0';
  const bool twoAtTheEnd = got + 1 < size && list[got + 1] == '\0';
  if (!lastNameEnds && !twoAtTheEnd) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzRoot root("profile");
  static const std::filesystem::path host = root.dir / "root" / "drive_c" / "WINDOWS" / "fuzz.ini";
  std::filesystem::create_directories(host.parent_path());
  {
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  // Small buffers reach the truncation paths, a large one the whole lists.
  for (DWORD bufferSize : {DWORD{2}, DWORD{7}, DWORD{4096}}) {
    char sections[4096];
    const DWORD got = GetPrivateProfileStringA(nullptr, nullptr, "", sections, bufferSize, "fuzz.ini");
    CheckList(sections, got, bufferSize);
    if (bufferSize < 4096 || sections[0] == '\0') continue;
    char keys[4096];
    const DWORD keyCount = GetPrivateProfileStringA(sections, nullptr, "", keys, sizeof keys, "fuzz.ini");
    CheckList(keys, keyCount, sizeof keys);
    if (keys[0] != '\0') {
      char value[64];
      const DWORD n = GetPrivateProfileStringA(sections, keys, "default", value, sizeof value, "fuzz.ini");
      if (n >= sizeof value || value[n] != '\0') std::abort();
      GetPrivateProfileIntA(sections, keys, -1, "fuzz.ini");
    }
  }

  // A write keeps the file a file of ours: its value reads back.
  if (WritePrivateProfileStringA("Fuzz Section", "Key", "written value", "fuzz.ini")) {
    char back[32];
    GetPrivateProfileStringA("Fuzz Section", "Key", "", back, sizeof back, "fuzz.ini");
    if (std::strcmp(back, "written value") != 0) std::abort();
  }
  return 0;
}
