#include "layer/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace layer {
namespace {

std::mutex rootMutex;
std::optional<fs::path> cachedRoot;

fs::path DefaultRoot() {
  if (const char* root = std::getenv("SAVERS_ROOT"); root && *root) return fs::path(root);
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "savers";
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : "/tmp") / ".local" / "share" / "savers";
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Splits "a\b//c\" into {"a", "b", "c"}.
std::vector<std::string> SplitComponents(std::string_view path) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : path) {
    if (IsSeparator(c)) {
      if (!current.empty()) parts.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) parts.push_back(std::move(current));
  return parts;
}

// Resolves "." and ".."; ".." at the top stays at the top, as on Windows.
std::vector<std::string> Normalise(const std::vector<std::string>& parts) {
  std::vector<std::string> out;
  for (const auto& part : parts) {
    if (part == ".") continue;
    if (part == "..") {
      if (!out.empty()) out.pop_back();
      continue;
    }
    out.push_back(part);
  }
  return out;
}

// The existing entry of `dir` whose name equals `name` without regard to case, else `name`.
std::string MatchName(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  if (fs::exists(dir / name, ec)) return name;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string candidate = it->path().filename().string();
    if (EqualsNoCase(candidate, name)) return candidate;
  }
  return name;
}

fs::path Descend(fs::path base, const std::vector<std::string>& parts) {
  for (const auto& part : parts) base /= MatchName(base, part);
  return base;
}

fs::path DriveFolder(char letter) { return Root() / (std::string("drive_") + FoldAscii(letter)); }

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), FoldAscii);
  return out;
}

const fs::path& Root() {
  std::lock_guard lock(rootMutex);
  if (!cachedRoot) {
    fs::path root = DefaultRoot();
    std::error_code ec;
    // The root holds the user's settings: it is readable by its owner only, also when another
    // program (an installer putting its notes beside it) made the folder first.
    fs::create_directories(root, ec);
    struct stat st {};
    if (::stat(root.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) != 0)
      fs::permissions(root, fs::perms::owner_all, fs::perm_options::replace, ec);
    fs::create_directories(root / "drive_c" / "WINDOWS" / "SYSTEM", ec);
    cachedRoot = fs::absolute(root, ec);
    if (ec) cachedRoot = root;
  }
  return *cachedRoot;
}

void ResetRootForTesting() {
  std::lock_guard lock(rootMutex);
  cachedRoot.reset();
}

std::optional<fs::path> HostPath(std::string_view path) {
  if (path.empty()) return std::nullopt;
  // Network paths ("\\server\share") name no place here.
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') return std::nullopt;

  const bool hasDrive = path.size() >= 2 && path[1] == ':';
  if (hasDrive) {
    const char letter = FoldAscii(path[0]);
    if (letter < 'a' || letter > 'z') return std::nullopt;
    std::string_view rest = path.substr(2);
    // "C:name" without a separator is relative to that drive's top, as there is one current
    // directory per process here.
    auto parts = Normalise(SplitComponents(rest));
    return Descend(letter == 'z' ? fs::path("/") : DriveFolder(letter), parts);
  }
  if (path[0] == '/') return Descend(fs::path("/"), Normalise(SplitComponents(path)));
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  if (ec) return std::nullopt;
  if (path[0] == '\\') {
    // "\WINDOWS" is the top of the current directory's drive.
    return HostPath(WindowsPath(cwd).substr(0, 2) + std::string(path));
  }
  // Relative: the current directory's Windows path followed by the name, normalised as one.
  std::string full = WindowsPath(cwd);
  if (!full.empty() && full.back() != '\\') full += '\\';
  full += path;
  return HostPath(full);
}

std::string WindowsPath(const fs::path& hostPath) {
  std::error_code ec;
  fs::path absolute = fs::absolute(hostPath, ec).lexically_normal();
  const fs::path& root = Root();
  fs::path relative = absolute.lexically_relative(root);
  if (!relative.empty() && *relative.begin() != ".." && relative.begin() != relative.end()) {
    std::string first = relative.begin()->string();
    if (first.size() == 7 && first.starts_with("drive_")) {
      std::string out(1, static_cast<char>(first[6] - 'a' + 'A'));
      out += ":";
      for (auto it = std::next(relative.begin()); it != relative.end(); ++it) {
        if (it->empty() || *it == ".") continue;
        out += '\\';
        out += it->string();
      }
      if (out.size() == 2) out += '\\';
      return out;
    }
  }
  std::string out = "Z:";
  for (const auto& part : absolute) {
    if (part == "/" || part.empty()) continue;
    out += '\\';
    out += part.string();
  }
  if (out.size() == 2) out += '\\';
  return out;
}

}  // namespace layer
