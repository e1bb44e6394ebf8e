#pragma once
// Whole files by path: read at once, written whole or not at all. Paths are Windows paths
// or host paths, as the file calls take them.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace layer {

// The contents of the regular file at `path`; nullopt with errno set when it is missing,
// unreadable, not a regular file (EISDIR for a folder, EACCES for a pipe or device, without
// waiting on it) or larger than `maxSize` (EFBIG).
std::optional<std::string> ReadWholeFile(std::string_view path, std::size_t maxSize);

// Writes `contents` into a temporary file beside `path` and renames it into place; with
// `noReplace` it fails (errno EEXIST) when `path` exists, also when it appeared meanwhile.
// false with errno set when that fails; the old file, if any, is then untouched.
bool WriteWholeFile(std::string_view path, std::string_view contents, bool noReplace);

}  // namespace layer
