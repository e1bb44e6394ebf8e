// Reading settings files. A file is the magic and then records up to its end:
//   u32 P, key path (P bytes, zero-terminated, relative to the set's key),
//   u32 N, value name (N bytes, zero-terminated), u32 type, u32 D, data (D bytes).

#include "settings_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "registry_values.h"
#include "settings_store.h"
#include "win/files.h"

namespace {

constexpr std::uint32_t KeyPathLimit = 256;  // 255 characters and the zero
constexpr std::uint32_t ValueNameLimit = 128;
constexpr std::uint32_t DataLimit = 128;
constexpr std::size_t FullPathLimit = 255;

class File {
 public:
  explicit File(const char* name)
      : handle_(CreateFileA(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() {
    if (ok()) CloseHandle(handle_);
  }
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool Read(void* out, std::uint32_t bytes) {
    DWORD got = 0;
    return ReadFile(handle_, out, bytes, &got, nullptr) && got == bytes;
  }
  bool ReadU32(std::uint32_t& v) {
    unsigned char b[4];
    if (!Read(b, 4)) return false;
    v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return true;
  }
  // A zero-terminated field of `size` bytes, at most `limit`.
  enum class Field { Ok, End, Bad };
  Field ReadText(char* out, std::uint32_t limit) {
    std::uint32_t size;
    if (!ReadU32(size)) return Field::End;
    if (size == 0 || size > limit) return Field::Bad;
    if (!Read(out, size)) return Field::End;
    if (out[size - 1] != '\0' || std::strlen(out) != size - 1) return Field::Bad;
    return Field::Ok;
  }

 private:
  HANDLE handle_;
};

// A key path stays below the set's key: no empty part (a leading, trailing or doubled "\").
bool SafeKeyPath(const char* path) {
  if (path[0] == '\0') return true;
  std::size_t n = std::strlen(path);
  if (path[0] == '\\' || path[n - 1] == '\\') return false;
  return std::strstr(path, "\\\\") == nullptr;
}

}  // namespace

int ImportSettingsFile(const char* setName, const char* fileName) {
  File file(fileName);
  if (!file.ok()) return 0;
  std::uint32_t magic;
  if (!file.ReadU32(magic) || magic != SettingsFileMagic) return 0;

  int result = 1;
  for (;;) {
    char keyPath[KeyPathLimit];
    char valueName[ValueNameLimit];
    BYTE data[DataLimit];
    std::uint32_t type, size;
    File::Field f = file.ReadText(keyPath, KeyPathLimit);
    if (f == File::Field::Ok) f = file.ReadText(valueName, ValueNameLimit);
    if (f == File::Field::End) break;
    // A field beyond its limit leaves the rest of the file unreadable: stop, and say so.
    if (f == File::Field::Bad) return 0;
    if (!file.ReadU32(type) || !file.ReadU32(size)) break;
    if (size > DataLimit) return 0;
    if (!file.Read(data, size)) break;

    char path[512];
    SetKeyPath(path, sizeof path, setName);
    if (keyPath[0] != '\0') {
      std::strncat(path, "\\", sizeof path - std::strlen(path) - 1);
      std::strncat(path, keyPath, sizeof path - std::strlen(path) - 1);
    }
    RegKey key;
    if (!SafeKeyPath(keyPath) || std::strlen(path) > FullPathLimit || !key.Create(HKEY_CURRENT_USER, path, KEY_WRITE)) {
      result = 0;
      continue;
    }
    RegSetValueExA(key.get(), valueName, 0, type, data, size);
  }
  return result;
}
