#pragma once
// Copying results into the programs' fixed buffers, with the Windows return conventions.

#include <cstring>
#include <string_view>

#include "win/types.h"

namespace layer {

// Copies `s` with its terminating zero when it fits and returns its length; otherwise leaves
// the buffer alone and returns the size needed including the zero (GetWindowsDirectoryA,
// GetCurrentDirectoryA and friends).
inline DWORD CopyOrNeeded(std::string_view s, LPSTR buffer, DWORD size) {
  if (!buffer || s.size() + 1 > size) return static_cast<DWORD>(s.size() + 1);
  std::memcpy(buffer, s.data(), s.size());
  buffer[s.size()] = '\0';
  return static_cast<DWORD>(s.size());
}

// Copies as much of `s` as fits, always zero-terminated (size > 0); returns the characters
// copied (GetModuleFileNameA, profile strings, WM_GETTEXT, LoadStringA and friends).
inline std::size_t CopyTruncated(std::string_view s, char* buffer, std::size_t size) {
  if (!buffer || size == 0) return 0;
  const std::size_t n = s.size() < size ? s.size() : size - 1;
  std::memcpy(buffer, s.data(), n);
  buffer[n] = '\0';
  return n;
}

// Windows' wildcard match: '*' any run, '?' one character, letters without regard to case; a
// pattern ending in ".*" also matches names without an extension (files.cpp).
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace layer
