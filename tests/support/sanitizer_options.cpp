/*
 * Collects the sanitizer settings found in the environment and leaves out variables that are not
 * set. For a program of the same user the values pass through as they are. For another user each
 * value is split at its colons, suppression files are copied, and the value is joined again with
 * the new paths.
 */
#include "sanitizer_options.h"

#include <cstdlib>
#include <sstream>
#include <system_error>

namespace support {
namespace {

namespace fs = std::filesystem;

// `options` ("a=1:suppressions=/path:b=2") with each suppressions file copied into `readable`.
std::string WithCopiedSuppressions(const std::string& options, const fs::path& readable) {
  constexpr std::string_view kKey = "suppressions=";
  std::stringstream items(options);
  std::string out;
  for (std::string item; std::getline(items, item, ':');) {
    if (item.starts_with(kKey)) {
      const fs::path file = item.substr(kKey.size());
      const fs::path copy = readable / ("sanitizer-" + file.filename().string());
      std::error_code error;
      fs::copy_file(file, copy, fs::copy_options::overwrite_existing, error);
      // Sets the mode outright, because the source file's own mode may not let another user read
      // it.
      fs::permissions(copy, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                      fs::perm_options::replace, error);
      item = std::string(kKey) + copy.string();
    }
    out += (out.empty() ? "" : ":") + item;
  }
  return out;
}

}  // namespace

std::map<std::string, std::string> SanitizerOptions(bool otherUser, const fs::path& readable) {
  std::map<std::string, std::string> options;
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"}) {
    const char* value = std::getenv(name);
    if (value == nullptr) continue;
    options[name] = otherUser ? WithCopiedSuppressions(value, readable) : value;
  }
  // Goes last so that it overrides an earlier detect_leaks in the value.
  if (otherUser && options.contains("ASAN_OPTIONS")) options["ASAN_OPTIONS"] += ":detect_leaks=0";
  return options;
}

}  // namespace support
