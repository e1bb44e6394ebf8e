// Reading and writing settings files. A file is the magic and then records up to its end:
//   u32 P, key path (P bytes, zero-terminated, relative to the set's key),
//   u32 N, value name (N bytes, zero-terminated), u32 type, u32 D, data (D bytes).
// The limits below are those of the format's buffers; a record past them is refused whole (its
// bytes are skipped), the others are kept, and the result reports the failure.

#include "runtime/settings_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "layer/registry_transaction.h"
#include "runtime/registry_values.h"
#include "runtime/settings_store.h"
#include "win/files.h"

namespace {

constexpr std::uint32_t KeyPathLimit = 256;  // 255 characters and the zero
constexpr std::uint32_t ValueNameLimit = 128;
constexpr std::uint32_t DataLimit = 128;
constexpr std::size_t SubkeyNameLimit = 35;
constexpr std::size_t FullPathLimit = 255;

class InFile {
 public:
  explicit InFile(const char* name)
      : handle_(CreateFileA(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  InFile(const InFile&) = delete;
  InFile& operator=(const InFile&) = delete;
  ~InFile() {
    if (ok()) CloseHandle(handle_);
  }
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
  // The file's size, all of it (sizes past 4 GB count as the largest).
  std::uint32_t Size() const {
    DWORD high = 0;
    const DWORD low = GetFileSize(handle_, &high);
    return high != 0 ? 0xffffffffu : low;
  }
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
  // Passes over `bytes` bytes; false when the file ends before them.
  bool Skip(std::uint32_t bytes) {
    unsigned char scratch[512];
    while (bytes > 0) {
      const std::uint32_t n = bytes < sizeof scratch ? bytes : static_cast<std::uint32_t>(sizeof scratch);
      if (!Read(scratch, n)) return false;
      bytes -= n;
    }
    return true;
  }

  enum class Field { Ok, End, Bad };
  // A field of a u32 size and that many bytes. Ok: it fits `limit` and is one zero-terminated
  // text. Bad: it does not, and its bytes were passed over. End: the file ended inside it.
  Field ReadText(char* out, std::uint32_t limit) {
    std::uint32_t size;
    if (!ReadU32(size)) return Field::End;
    if (size == 0 || size > limit) return Skip(size) ? Field::Bad : Field::End;
    if (!Read(out, size)) return Field::End;
    if (out[size - 1] != '\0' || std::strlen(out) != size - 1) return Field::Bad;
    return Field::Ok;
  }
  // The data field into a buffer of DataLimit bytes.
  Field ReadData(unsigned char* out, std::uint32_t& size) {
    if (!ReadU32(size)) return Field::End;
    if (size > DataLimit) return Skip(size) ? Field::Bad : Field::End;
    return Read(out, size) ? Field::Ok : Field::End;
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

void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

void PutText(std::string& out, const std::string& text) {
  PutU32(out, static_cast<std::uint32_t>(text.size() + 1));
  out.append(text);
  out.push_back('\0');
}

// Appends the records of the key `keyPath` and of its subkeys, depth first, with key paths
// relative to the exported key (`relative`). False when the key cannot be opened; `complete`
// turns false when a value or subkey past the format's limits was left out.
bool WriteKeyTree(const std::string& keyPath, const std::string& relative, std::string& out, bool& complete) {
  RegKey key;
  if (!key.Open(HKEY_CURRENT_USER, keyPath.c_str(), KEY_READ)) return false;

  // Names are enumerated into buffers that hold any registry name, so that one name past the
  // format's limit is left out rather than ending the enumeration.
  static constexpr DWORD AnyName = 16384;
  char name[AnyName];
  for (DWORD index = 0;; ++index) {
    DWORD nameSize = AnyName;
    DWORD type = 0;
    DWORD dataSize = 0;
    if (RegEnumValueA(key.get(), index, name, &nameSize, nullptr, &type, nullptr, &dataSize) != ERROR_SUCCESS) break;
    unsigned char data[DataLimit];
    if (nameSize >= ValueNameLimit || dataSize > DataLimit ||
        RegQueryValueExA(key.get(), name, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) {
      complete = false;
      continue;
    }
    PutText(out, relative);
    PutText(out, name);
    PutU32(out, type);
    PutU32(out, dataSize);
    out.append(reinterpret_cast<const char*>(data), dataSize);
  }

  for (DWORD index = 0;; ++index) {
    DWORD nameSize = AnyName;
    if (RegEnumKeyExA(key.get(), index, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    const std::string childRelative = relative.empty() ? std::string(name) : relative + "\\" + name;
    if (nameSize > SubkeyNameLimit || childRelative.size() >= KeyPathLimit) {
      complete = false;
      continue;
    }
    if (!WriteKeyTree(keyPath + "\\" + name, childRelative, out, complete)) complete = false;
  }
  return true;
}

}  // namespace

int WriteSettingsFile(const char* keyPath, const char* fileName) {
  std::string contents;
  PutU32(contents, SettingsFileMagic);
  bool complete = true;
  const bool opened = WriteKeyTree(keyPath, "", contents, complete);

  // CREATE_ALWAYS writes beside the target and renames into place when the handle closes.
  HANDLE file = CreateFileA(fileName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  const BOOL wrote = WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
  const BOOL closed = CloseHandle(file);
  return opened && complete && wrote && closed && written == contents.size() ? 1 : 0;
}

namespace {

int ImportRecords(const char* setName, const char* fileName) {
  if (!ValidSetName(setName)) return 0;
  InFile file(fileName);
  // A saved set exports to some 25 kB; a file far beyond any (here 1 MiB) is not read for
  // minutes but refused as no settings file.
  constexpr std::uint32_t kMaxSettingsFileBytes = 1u << 20;
  if (!file.ok() || file.Size() > kMaxSettingsFileBytes) return 0;
  std::uint32_t magic;
  if (!file.ReadU32(magic) || magic != SettingsFileMagic) return 0;

  int result = 1;
  for (;;) {
    char keyPath[KeyPathLimit];
    char valueName[ValueNameLimit];
    unsigned char data[DataLimit];
    std::uint32_t type = 0, size = 0;
    // Every field is read, also after a bad one, so that the next record starts where it should.
    const InFile::Field fields[] = {
        file.ReadText(keyPath, KeyPathLimit),
        file.ReadText(valueName, ValueNameLimit),
        file.ReadU32(type) ? InFile::Field::Ok : InFile::Field::End,
        file.ReadData(data, size),
    };
    bool bad = false;
    bool end = false;
    for (InFile::Field f : fields) {
      end = end || f == InFile::Field::End;
      bad = bad || f == InFile::Field::Bad;
      if (end) break;
    }
    if (end) break;  // a record cut short by the file's end is not applied
    if (bad) {
      result = 0;
      continue;
    }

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
    if (RegSetValueExA(key.get(), valueName, 0, type, data, size) != ERROR_SUCCESS) result = 0;
  }
  return result;
}

}  // namespace

// A file's records land in one transaction: a kill part-way leaves none of them.
int ImportSettingsFile(const char* setName, const char* fileName) {
  int result = 0;
  layer::RunRegistryTransaction([&]() -> LONG {
    result = ImportRecords(setName, fileName);
    return ERROR_SUCCESS;
  });
  return result;
}

int ReplaceSetFromFile(const char* setName, const char* fileName) {
  int result = 0;
  layer::RunRegistryTransaction([&]() -> LONG {
    DeleteSavedSet(setName);
    result = ImportSettingsFile(setName, fileName);
    return result ? ERROR_SUCCESS : ERROR_INVALID_DATA;
  });
  return result;
}

int TakeFileAsTestingSet(const char* fileName, char* activeBefore, DWORD size) {
  int result = 0;
  layer::RunRegistryTransaction([&]() -> LONG {
    if (!ReplaceSetFromFile(TestingSetName, fileName)) return ERROR_INVALID_DATA;
    ReadActiveBeforeTest(activeBefore, size);
    result = WriteSaverValue("Active", TestingSetName) ? 1 : 0;
    return result ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
  });
  return result;
}
