#include "win/profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/strings.h"
#include "layer/paths.h"
#include "layer/threads.h"
#include "layer/whole_file.h"
#include "replace_file.h"
#include "win/system.h"

namespace fs = std::filesystem;

namespace {

std::mutex profileMutex;  // one writer at a time within the process

// One writer at a time across the processes of a root: a write reads, changes and replaces the
// whole file, so two unserialised writers would each lose the other's change. The lock is an
// flock on a file in the root, which the system releases when a holder dies. Without the lock
// file (a read-only root) a write goes ahead with the in-process lock alone.
class RootWriteLock {
 public:
  RootWriteLock() {
    const fs::path file = layer::Root() / "profiles.lock";
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    int r;
    do r = ::flock(fd_, LOCK_EX);
    while (r < 0 && errno == EINTR);
  }
  ~RootWriteLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  RootWriteLock(const RootWriteLock&) = delete;
  RootWriteLock& operator=(const RootWriteLock&) = delete;

 private:
  int fd_ = -1;
};

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// A file name without a folder lives in the Windows folder.
std::optional<fs::path> ProfilePath(LPCSTR fileName) {
  if (!fileName || !*fileName) return std::nullopt;
  std::string name(fileName);
  if (name.find_first_of("\\/:") == std::string::npos) name = "C:\\WINDOWS\\" + name;
  return layer::HostPath(name);
}

// Real profiles (WIN.INI, SYSTEM.INI, control.ini) hold a few kilobytes; a file beyond this is
// taken for no profile at all rather than read for seconds.
constexpr std::size_t kMaxProfileBytes = 4u << 20;

// A profile file as lines; the layout is kept exactly except for the lines a write changes.
struct Profile {
  std::vector<std::string> lines;
  std::string newline = "\r\n";

  // The file as lines: empty when there is none; nullopt when there is one that cannot be
  // read as a profile (a folder, a pipe, which is never waited on, a file larger than any
  // profile, an unreadable one), which a write must then not replace.
  static std::optional<Profile> Load(const fs::path& path) {
    Profile profile;
    const std::optional<std::string> contents = layer::ReadWholeFile(path.string(), kMaxProfileBytes);
    if (!contents) {
      if (errno == ENOENT || errno == ENOTDIR) return profile;
      return std::nullopt;
    }
    const std::string& text = *contents;
    if (!text.empty() && text.find("\r\n") == std::string::npos && text.find('\n') != std::string::npos)
      profile.newline = "\n";
    std::size_t start = 0;
    while (start < text.size()) {
      auto end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      profile.lines.push_back(std::move(line));
      start = end + 1;
    }
    return profile;
  }

  std::string Text() const {
    std::string out;
    for (const auto& line : lines) out += line + newline;
    return out;
  }

  // The section name of a "[name]" line, or nullopt for other lines.
  static std::optional<std::string_view> SectionOf(std::string_view line) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    const auto close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
  }

  // The key of a "key=value" line, or nullopt.
  static std::optional<std::string_view> KeyOf(std::string_view line) {
    const auto eq = line.find('=');
    if (eq == std::string_view::npos || SectionOf(line)) return std::nullopt;
    return Trim(line.substr(0, eq));
  }

  // Index range [begin, end) of the lines after the header of `section`; nullopt when missing.
  std::optional<std::pair<std::size_t, std::size_t>> Find(std::string_view section) const {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      auto name = SectionOf(lines[i]);
      if (!name || !layer::EqualsNoCase(*name, section)) continue;
      std::size_t end = i + 1;
      while (end < lines.size() && !SectionOf(lines[end])) ++end;
      return std::make_pair(i + 1, end);
    }
    return std::nullopt;
  }

  std::optional<std::size_t> FindKey(std::size_t begin, std::size_t end, std::string_view key) const {
    for (std::size_t i = begin; i < end; ++i)
      if (auto k = KeyOf(lines[i]); k && layer::EqualsNoCase(*k, key)) return i;
    return std::nullopt;
  }
};

// A value as Windows returns it: blanks trimmed and one pair of enclosing quotes removed.
std::string ValueOf(std::string_view line) {
  std::string_view value = Trim(line.substr(line.find('=') + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

// Copies a list of zero-terminated names ending in a second zero, truncated as Windows does
// (returns size - 2 when it does not fit).
DWORD CopyList(const std::vector<std::string>& names, LPSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  if (size == 1) {
    buffer[0] = '\0';
    return 0;
  }
  std::string all;
  for (const auto& name : names) all += name + '\0';
  if (all.size() + 1 > size) {
    std::memcpy(buffer, all.data(), size - 2);
    buffer[size - 2] = buffer[size - 1] = '\0';
    return size - 2;
  }
  std::memcpy(buffer, all.data(), all.size());
  buffer[all.size()] = '\0';
  if (all.empty()) buffer[1] = '\0';
  return static_cast<DWORD>(all.size());
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize, LPCSTR lpFileName) {
  layer::SafePoint();
  if (!lpReturnedString || nSize == 0) return 0;
  std::string fallback(Trim(lpDefault ? lpDefault : ""));
  auto path = ProfilePath(lpFileName);
  Profile profile;
  if (path) {
    std::lock_guard lock(profileMutex);
    profile = Profile::Load(*path).value_or(Profile{});
  }
  if (!lpAppName) {
    std::vector<std::string> sections;
    for (const auto& line : profile.lines)
      if (auto name = Profile::SectionOf(line)) sections.emplace_back(*name);
    return CopyList(sections, lpReturnedString, nSize);
  }
  auto range = profile.Find(lpAppName);
  if (!lpKeyName) {
    std::vector<std::string> keys;
    if (range)
      for (std::size_t i = range->first; i < range->second; ++i)
        if (auto key = Profile::KeyOf(profile.lines[i])) keys.emplace_back(*key);
    return CopyList(keys, lpReturnedString, nSize);
  }
  std::string value = fallback;
  if (range)
    if (auto at = profile.FindKey(range->first, range->second, lpKeyName)) value = ValueOf(profile.lines[*at]);
  return static_cast<DWORD>(layer::CopyTruncated(value, lpReturnedString, nSize));
}

UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
  layer::SafePoint();
  if (!lpAppName || !lpKeyName) return static_cast<UINT>(nDefault);
  char buffer[256];
  static constexpr char missing[] = "\x01";  // a value that no file line can hold
  GetPrivateProfileStringA(lpAppName, lpKeyName, missing, buffer, sizeof buffer, lpFileName);
  if (std::strcmp(buffer, missing) == 0) return static_cast<UINT>(nDefault);
  // An optional sign and the leading digits; anything else ends the number.
  const char* p = buffer;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  std::uint32_t value = 0;
  while (*p >= '0' && *p <= '9') value = value * 10 + static_cast<std::uint32_t>(*p++ - '0');
  return negative ? 0u - value : value;
}

BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName) {
  layer::SafePoint();
  auto path = ProfilePath(lpFileName);
  if (!lpAppName || !path) {
    SetLastError(path ? ERROR_INVALID_PARAMETER : ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  std::error_code ec;
  if (!fs::is_directory(path->parent_path(), ec)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  std::lock_guard lock(profileMutex);
  const RootWriteLock rootLock;
  std::optional<Profile> loaded = Profile::Load(*path);
  if (!loaded) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  Profile& profile = *loaded;
  auto range = profile.Find(lpAppName);
  const auto begin = [](std::size_t i) { return static_cast<std::ptrdiff_t>(i); };

  if (!lpKeyName) {  // delete the whole section, header included
    if (!range) return TRUE;
    profile.lines.erase(profile.lines.begin() + begin(range->first - 1), profile.lines.begin() + begin(range->second));
  } else if (!lpString) {  // delete the key
    if (!range) return TRUE;
    auto at = profile.FindKey(range->first, range->second, lpKeyName);
    if (!at) return TRUE;
    profile.lines.erase(profile.lines.begin() + begin(*at));
  } else {
    std::string line = std::string(lpKeyName) + "=" + lpString;
    if (!range) {
      profile.lines.push_back("[" + std::string(lpAppName) + "]");
      profile.lines.push_back(std::move(line));
    } else if (auto at = profile.FindKey(range->first, range->second, lpKeyName)) {
      profile.lines[*at] = std::move(line);
    } else {
      // After the section's last non-blank line, so that blank lines between sections stay.
      std::size_t insert = range->second;
      while (insert > range->first && Trim(profile.lines[insert - 1]).empty()) --insert;
      profile.lines.insert(profile.lines.begin() + begin(insert), std::move(line));
    }
  }
  if (!layer::WriteWhole(*path, profile.Text())) {
    SetLastError(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

UINT GetProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault) {
  return GetPrivateProfileIntA(lpAppName, lpKeyName, nDefault, "WIN.INI");
}

DWORD GetProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString, DWORD nSize) {
  return GetPrivateProfileStringA(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, "WIN.INI");
}

BOOL WriteProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString) {
  return WritePrivateProfileStringA(lpAppName, lpKeyName, lpString, "WIN.INI");
}
