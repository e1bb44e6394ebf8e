#include "commands.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "regfile.h"
#include "win/registry.h"

namespace reg {
namespace {

constexpr DWORD kRegQword = 11;
constexpr std::uintmax_t kMaxImportSize = 64u << 20;
constexpr const char* kNotFound = "The system was unable to find the specified registry key or value.";

int Failure(const std::string& reason) {
  std::fprintf(stderr, "ERROR: %s\n", reason.c_str());
  return 1;
}

int Success() {
  std::puts("The operation completed successfully.");
  return 0;
}

std::string ErrorText(LONG rc) {
  switch (static_cast<DWORD>(rc)) {
    case ERROR_FILE_NOT_FOUND:
      return kNotFound;
    case ERROR_ACCESS_DENIED:
      return "Access is denied.";
    case ERROR_INVALID_PARAMETER:
      return "The parameter is incorrect.";
    case ERROR_KEY_DELETED:
      return "The key was deleted while it was in use.";
    case ERROR_REGISTRY_CORRUPT:
      return "The registry database is damaged.";
    case ERROR_REGISTRY_IO_FAILED:
      return "The registry could not be read or written.";
    default:
      return "Registry error " + std::to_string(rc) + ".";
  }
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// ---- key paths ----

struct KeyPath {
  HKEY root = nullptr;
  std::string rootName;
  std::string subkey;  // empty for the root itself

  std::string Full() const { return subkey.empty() ? rootName : rootName + "\\" + subkey; }
  KeyPath Child(const std::string& name) const {
    return KeyPath{root, rootName, subkey.empty() ? name : subkey + "\\" + name};
  }
};

std::optional<KeyPath> ParseKeyPath(std::string_view text) {
  struct RootName {
    const char* shortName;
    const char* fullName;
    HKEY key;
  };
  const RootName roots[] = {{"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                            {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                            {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT}};
  std::size_t cut = text.find('\\');
  std::string_view first = text.substr(0, cut);
  std::string_view rest = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
  while (!rest.empty() && rest.back() == '\\') rest.remove_suffix(1);
  for (const RootName& r : roots) {
    if (EqualsNoCase(first, r.shortName) || EqualsNoCase(first, r.fullName)) {
      return KeyPath{r.key, r.fullName, std::string(rest)};
    }
  }
  return std::nullopt;
}

// An open key, closed when it goes.
class Key {
 public:
  Key() = default;
  ~Key() {
    if (handle_) RegCloseKey(handle_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  LONG Open(const KeyPath& path) { return RegOpenKeyExA(path.root, path.subkey.c_str(), 0, KEY_READ, &handle_); }
  LONG Create(const KeyPath& path) {
    return RegCreateKeyExA(path.root, path.subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                           &handle_, nullptr);
  }
  HKEY get() const { return handle_; }

 private:
  HKEY handle_ = nullptr;
};

// ---- reading keys ----

LONG ReadValues(HKEY key, std::vector<FileValue>* values) {
  DWORD maxName = 0, maxData = 0;
  auto measure = [&] {
    return RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxName, &maxData,
                            nullptr, nullptr);
  };
  if (LONG rc = measure(); rc != ERROR_SUCCESS) return rc;
  for (DWORD index = 0;;) {
    std::string name(maxName + 1, '\0');
    std::vector<BYTE> data(maxData + 1);
    DWORD nameSize = maxName + 1;
    DWORD dataSize = maxData + 1;
    DWORD type = 0;
    LONG rc = RegEnumValueA(key, index, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize);
    if (rc == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (rc == static_cast<LONG>(ERROR_MORE_DATA)) {  // written to meanwhile: measure again
      if (rc = measure(); rc != ERROR_SUCCESS) return rc;
      continue;
    }
    if (rc != ERROR_SUCCESS) return rc;
    name.resize(nameSize);
    data.resize(dataSize);
    values->push_back(FileValue{name, false, type, std::move(data)});
    ++index;
  }
}

LONG ReadSubkeys(HKEY key, std::vector<std::string>* names) {
  char name[256];
  for (DWORD index = 0;; ++index) {
    DWORD size = sizeof name;
    LONG rc = RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (rc != ERROR_SUCCESS) return rc;
    names->emplace_back(name, size);
  }
}

// Calls `visit(path, values)` for the key and, depth first in enumeration order, every key
// below it.
LONG WalkTree(const KeyPath& path, const std::function<void(const KeyPath&, const std::vector<FileValue>&)>& visit) {
  Key key;
  if (LONG rc = key.Open(path); rc != ERROR_SUCCESS) return rc;
  std::vector<FileValue> values;
  std::vector<std::string> subkeys;
  if (LONG rc = ReadValues(key.get(), &values); rc != ERROR_SUCCESS) return rc;
  if (LONG rc = ReadSubkeys(key.get(), &subkeys); rc != ERROR_SUCCESS) return rc;
  visit(path, values);
  for (const std::string& name : subkeys) {
    // A subkey deleted by someone else meanwhile is simply gone.
    LONG rc = WalkTree(path.Child(name), visit);
    if (rc != ERROR_SUCCESS && rc != static_cast<LONG>(ERROR_FILE_NOT_FOUND)) return rc;
  }
  return ERROR_SUCCESS;
}

// ---- printing values ----

std::string TypeName(DWORD type) {
  static const char* const names[] = {"REG_NONE",
                                      "REG_SZ",
                                      "REG_EXPAND_SZ",
                                      "REG_BINARY",
                                      "REG_DWORD",
                                      "REG_DWORD_BIG_ENDIAN",
                                      "REG_LINK",
                                      "REG_MULTI_SZ",
                                      "REG_RESOURCE_LIST",
                                      "REG_FULL_RESOURCE_DESCRIPTOR",
                                      "REG_RESOURCE_REQUIREMENTS_LIST",
                                      "REG_QWORD"};
  if (type < std::size(names)) return names[type];
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%x", type);
  return buffer;
}

std::optional<DWORD> ParseTypeName(std::string_view name) {
  for (DWORD type = 0; type <= kRegQword; ++type) {
    if (EqualsNoCase(name, TypeName(type))) return type;
  }
  return std::nullopt;
}

std::string Hex(const std::vector<BYTE>& data) {
  std::string out;
  char buffer[4];
  for (BYTE b : data) {
    std::snprintf(buffer, sizeof buffer, "%02X", b);
    out += buffer;
  }
  return out;
}

std::uint64_t LittleEndian(const std::vector<BYTE>& data) {
  std::uint64_t v = 0;
  for (std::size_t i = data.size(); i-- > 0;) v = v << 8 | data[i];
  return v;
}

std::string DataText(const FileValue& value) {
  const auto* chars = reinterpret_cast<const char*>(value.data.data());
  char buffer[32];
  switch (value.type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
      std::string_view text(chars, value.data.size());
      return std::string(text.substr(0, text.find('\0')));
    }
    case REG_MULTI_SZ: {
      std::string out;
      std::string_view rest(chars, value.data.size());
      while (!rest.empty() && rest.front() != '\0') {
        std::size_t end = rest.find('\0');
        if (!out.empty()) out += "\\0";
        out += rest.substr(0, end);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
      }
      return out;
    }
    case REG_DWORD:
      if (value.data.size() != 4) break;
      std::snprintf(buffer, sizeof buffer, "0x%x", static_cast<unsigned>(LittleEndian(value.data)));
      return buffer;
    case REG_DWORD_BIG_ENDIAN:
      if (value.data.size() != 4) break;
      std::snprintf(
          buffer, sizeof buffer, "0x%x",
          static_cast<unsigned>(value.data[0] << 24 | value.data[1] << 16 | value.data[2] << 8 | value.data[3]));
      return buffer;
    case kRegQword:
      if (value.data.size() != 8) break;
      std::snprintf(buffer, sizeof buffer, "0x%llx", static_cast<unsigned long long>(LittleEndian(value.data)));
      return buffer;
    default:
      break;
  }
  return Hex(value.data);
}

std::string ValueLine(const FileValue& value) {
  return "    " + (value.name.empty() ? std::string("(Default)") : value.name) + "    " + TypeName(value.type) +
         "    " + DataText(value) + "\n";
}

// ---- options ----

struct Options {
  std::vector<std::string_view> positional;
  std::optional<std::string> valueName;  // /v NAME, or "" for /ve
  bool allValues = false;                // /va
  bool recurse = false;                  // /s in query
  bool force = false;                    // /f, /y
  std::optional<std::string> type, data, separator;
};

// `takesSeparator`: /s is the separator of reg add, the recursion switch of reg query. An
// argument that is no known switch is positional, so host paths such as /tmp/x.reg work.
std::optional<Options> ParseOptions(std::span<const std::string_view> args, bool takesSeparator) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::string_view name = arg.size() >= 2 && (arg[0] == '/' || arg[0] == '-') ? arg.substr(1) : "";
    auto next = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return std::string(args[++i]);
    };
    if (EqualsNoCase(name, "v")) {
      if (o.valueName || !(o.valueName = next())) return std::nullopt;
    } else if (EqualsNoCase(name, "ve")) {
      if (o.valueName) return std::nullopt;
      o.valueName = "";
    } else if (EqualsNoCase(name, "va")) {
      o.allValues = true;
    } else if (EqualsNoCase(name, "s") && takesSeparator) {
      if (!(o.separator = next())) return std::nullopt;
    } else if (EqualsNoCase(name, "s")) {
      o.recurse = true;
    } else if (EqualsNoCase(name, "t")) {
      if (!(o.type = next())) return std::nullopt;
    } else if (EqualsNoCase(name, "d")) {
      if (!(o.data = next())) return std::nullopt;
    } else if (EqualsNoCase(name, "f") || EqualsNoCase(name, "y")) {
      o.force = true;
    } else {
      o.positional.push_back(arg);
    }
  }
  return o;
}

// ---- query ----

int Query(const Options& o) {
  if (o.positional.size() != 1 || o.allValues || o.type || o.data) return Failure("Invalid syntax.");
  auto path = ParseKeyPath(o.positional[0]);
  if (!path) return Failure("Invalid key name.");

  std::string out;
  int matches = 0;
  auto visit = [&](const KeyPath& at, const std::vector<FileValue>& values) {
    std::string lines;
    for (const FileValue& value : values) {
      if (!o.valueName || EqualsNoCase(value.name, *o.valueName)) lines += ValueLine(value);
    }
    if (o.valueName && lines.empty()) return;
    ++matches;
    out += "\n" + at.Full() + "\n" + lines;
  };

  LONG rc = ERROR_SUCCESS;
  if (o.recurse) {
    rc = WalkTree(*path, visit);
  } else {
    Key key;
    rc = key.Open(*path);
    std::vector<FileValue> values;
    std::vector<std::string> subkeys;
    if (rc == ERROR_SUCCESS) rc = ReadValues(key.get(), &values);
    if (rc == ERROR_SUCCESS && !o.valueName) rc = ReadSubkeys(key.get(), &subkeys);
    if (rc == ERROR_SUCCESS) {
      visit(*path, values);
      if (!subkeys.empty()) out += "\n";
      for (const std::string& name : subkeys) out += path->Child(name).Full() + "\n";
    }
  }
  if (rc != ERROR_SUCCESS) return Failure(ErrorText(rc));
  if (o.valueName && matches == 0) return Failure(kNotFound);
  std::fputs(out.c_str(), stdout);
  std::fputs("\n", stdout);
  return 0;
}

// ---- add ----

std::optional<std::uint64_t> ParseNumber(const std::string& text, std::uint64_t max) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return std::nullopt;
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
  if (errno != 0 || *end != '\0' || end == text.c_str() + (hex ? 2 : 0) || v > max) return std::nullopt;
  return v;
}

std::optional<std::vector<BYTE>> ParseHexData(const std::string& text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<BYTE> data;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    auto byte = ParseNumber("0x" + text.substr(i, 2), 0xff);
    if (!byte || text[i] == '+' || text[i] == '-' || text[i] == ' ') return std::nullopt;
    data.push_back(static_cast<BYTE>(*byte));
  }
  return data;
}

std::optional<std::vector<BYTE>> EncodeData(DWORD type, const std::string& text, const std::string& separator) {
  auto littleEndian = [](std::uint64_t v, int size) {
    std::vector<BYTE> data;
    for (int i = 0; i < size; ++i) data.push_back(static_cast<BYTE>(v >> (8 * i)));
    return data;
  };
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
      std::vector<BYTE> data(text.begin(), text.end());
      data.push_back(0);
      return data;
    }
    case REG_MULTI_SZ: {
      std::vector<BYTE> data;
      std::string_view rest(text);
      while (!rest.empty() && !separator.empty()) {
        std::size_t cut = rest.find(separator);
        std::string_view item = rest.substr(0, cut);
        data.insert(data.end(), item.begin(), item.end());
        data.push_back(0);
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + separator.size());
      }
      data.push_back(0);
      return data;
    }
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN: {
      auto v = ParseNumber(text.empty() ? "0" : text, 0xffffffffu);
      if (!v) return std::nullopt;
      std::vector<BYTE> data = littleEndian(*v, 4);
      if (type == REG_DWORD_BIG_ENDIAN) std::reverse(data.begin(), data.end());
      return data;
    }
    case kRegQword: {
      auto v = ParseNumber(text.empty() ? "0" : text, ~std::uint64_t{0});
      if (!v) return std::nullopt;
      return littleEndian(*v, 8);
    }
    default:
      return ParseHexData(text);
  }
}

int Add(const Options& o) {
  if (o.positional.size() != 1 || o.allValues || o.recurse) return Failure("Invalid syntax.");
  auto path = ParseKeyPath(o.positional[0]);
  if (!path) return Failure("Invalid key name.");
  DWORD type = REG_SZ;
  if (o.type) {
    auto parsed = ParseTypeName(*o.type);
    if (!parsed) return Failure("Invalid type: " + *o.type + ".");
    type = *parsed;
  }
  std::optional<std::vector<BYTE>> data;
  if (o.valueName) {
    data = EncodeData(type, o.data.value_or(""), o.separator.value_or("\\0"));
    if (!data) return Failure("Invalid data for " + TypeName(type) + ": " + o.data.value_or("") + ".");
  } else if (o.type || o.data) {
    return Failure("Invalid syntax.");
  }
  Key key;
  if (LONG rc = key.Create(*path); rc != ERROR_SUCCESS) return Failure(ErrorText(rc));
  if (data) {
    LONG rc = RegSetValueExA(key.get(), o.valueName->c_str(), 0, type, data->data(), static_cast<DWORD>(data->size()));
    if (rc != ERROR_SUCCESS) return Failure(ErrorText(rc));
  }
  return Success();
}

// ---- delete ----

int Delete(const Options& o) {
  if (o.positional.size() != 1 || o.recurse || o.type || o.data || (o.allValues && o.valueName)) {
    return Failure("Invalid syntax.");
  }
  auto path = ParseKeyPath(o.positional[0]);
  if (!path) return Failure("Invalid key name.");
  LONG rc = ERROR_SUCCESS;
  if (o.valueName || o.allValues) {
    Key opened;
    rc = opened.Open(*path);
    if (rc == ERROR_SUCCESS && o.valueName) rc = RegDeleteValueA(opened.get(), o.valueName->c_str());
    if (rc == ERROR_SUCCESS && o.allValues) {
      std::vector<FileValue> values;
      rc = ReadValues(opened.get(), &values);
      for (std::size_t i = 0; rc == ERROR_SUCCESS && i < values.size(); ++i) {
        rc = RegDeleteValueA(opened.get(), values[i].name.c_str());
      }
    }
  } else {
    if (path->subkey.empty()) return Failure("Invalid key name.");
    rc = RegDeleteTreeA(path->root, path->subkey.c_str());
  }
  if (rc != ERROR_SUCCESS) return Failure(ErrorText(rc));
  return Success();
}

// ---- export and import ----

// Writes the file whole: a temporary file beside it, renamed into place.
bool WriteFileWhole(const std::filesystem::path& file, const std::string& text, std::string* error) {
  std::random_device random;
  std::filesystem::path temp = file;
  temp += ".tmp" + std::to_string(random());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) {
      *error = "Cannot write " + file.string() + ".";
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    *error = "Cannot write " + file.string() + ": " + ec.message() + ".";
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

int Export(const Options& o) {
  if (o.positional.size() != 2 || o.valueName || o.allValues || o.recurse || o.type || o.data) {
    return Failure("Invalid syntax.");
  }
  auto path = ParseKeyPath(o.positional[0]);
  if (!path) return Failure("Invalid key name.");
  std::string text(kFileHeader);
  bool representable = true;
  LONG rc = WalkTree(*path, [&](const KeyPath& at, const std::vector<FileValue>& values) {
    auto section = FormatSection(FileSection{at.Full(), false, values});
    if (section) {
      text += *section;
    } else {
      representable = false;
    }
  });
  if (rc != ERROR_SUCCESS) return Failure(ErrorText(rc));
  if (!representable) return Failure("A key or value name holds a line break and cannot be exported.");
  std::string error;
  if (!WriteFileWhole(std::filesystem::path(std::string(o.positional[1])), text, &error)) return Failure(error);
  return Success();
}

std::optional<std::string> ReadFileWhole(const std::filesystem::path& file, std::string* error) {
  std::error_code ec;
  std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) {
    *error = "Cannot read " + file.string() + ": " + ec.message() + ".";
    return std::nullopt;
  }
  if (size > kMaxImportSize) {
    *error = file.string() + " is too large for a registry file.";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (!in || in.gcount() != static_cast<std::streamsize>(size)) {
    *error = "Cannot read " + file.string() + ".";
    return std::nullopt;
  }
  return text;
}

LONG ApplySection(const FileSection& section, const KeyPath& path) {
  if (section.remove) {
    LONG rc =
        path.subkey.empty() ? static_cast<LONG>(ERROR_ACCESS_DENIED) : RegDeleteTreeA(path.root, path.subkey.c_str());
    return rc == static_cast<LONG>(ERROR_FILE_NOT_FOUND) ? ERROR_SUCCESS : rc;
  }
  Key key;
  if (LONG rc = key.Create(path); rc != ERROR_SUCCESS) return rc;
  for (const FileValue& value : section.values) {
    LONG rc = value.remove ? RegDeleteValueA(key.get(), value.name.c_str())
                           : RegSetValueExA(key.get(), value.name.c_str(), 0, value.type, value.data.data(),
                                            static_cast<DWORD>(value.data.size()));
    if (rc != ERROR_SUCCESS && !(value.remove && rc == static_cast<LONG>(ERROR_FILE_NOT_FOUND))) return rc;
  }
  return ERROR_SUCCESS;
}

int Import(const Options& o) {
  if (o.positional.size() != 1 || o.valueName || o.allValues || o.recurse || o.type || o.data) {
    return Failure("Invalid syntax.");
  }
  std::filesystem::path file(std::string(o.positional[0]));
  std::string error;
  auto text = ReadFileWhole(file, &error);
  if (!text) return Failure(error);
  // The whole file is checked before anything is written.
  ParseResult parsed = ParseRegFile(*text);
  if (!parsed.error.empty()) return Failure(file.string() + ": " + parsed.error);
  std::vector<KeyPath> paths;
  for (const FileSection& section : parsed.sections) {
    auto path = ParseKeyPath(section.key);
    if (!path) return Failure(file.string() + ": invalid key name " + section.key + ".");
    paths.push_back(*path);
  }
  for (std::size_t i = 0; i < parsed.sections.size(); ++i) {
    if (LONG rc = ApplySection(parsed.sections[i], paths[i]); rc != ERROR_SUCCESS) {
      return Failure(paths[i].Full() + ": " + ErrorText(rc));
    }
  }
  return Success();
}

}  // namespace

int RunCommand(std::span<const std::string_view> args) {
  struct Command {
    const char* name;
    int (*run)(const Options&);
    bool takesSeparator;
  };
  static const Command commands[] = {
      {"query", Query, false},   {"add", Add, true},        {"delete", Delete, false},
      {"export", Export, false}, {"import", Import, false},
  };
  for (const Command& command : commands) {
    if (!EqualsNoCase(args[0], command.name)) continue;
    auto options = ParseOptions(args.subspan(1), command.takesSeparator);
    if (!options) return Failure("Invalid syntax.");
    return command.run(*options);
  }
  return Failure("Invalid operation " + std::string(args[0]) + ". Type \"reg /?\" for usage.");
}

}  // namespace reg
