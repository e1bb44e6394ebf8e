#pragma once
// Whole files by path: read at once, written whole or not at all. Paths are Windows paths
// or host paths, as the file calls take them.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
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

// A regular file read front to back in pieces, for files too large to hold twice.
class FileReader {
 public:
  FileReader() = default;
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // false with errno set as ReadWholeFile fails.
  bool Open(std::string_view path, std::size_t maxSize);
  // Up to buffer.size() bytes; 0 at the end; -1 with errno set on failure, EFBIG when the file
  // grew past the limit meanwhile.
  std::ptrdiff_t Read(std::span<char> buffer);
  // The size when it was opened.
  std::size_t size() const { return size_; }

 private:
  int fd_ = -1;
  std::size_t maxSize_ = 0;
  std::size_t size_ = 0;
  std::size_t read_ = 0;
};

class PendingFile;

// A file written in pieces and put in place whole, as WriteWholeFile writes one: the pieces
// go to a temporary file beside the target, which Commit flushes and renames into place. A
// writer dropped before Commit leaves the target as it was and no temporary file behind.
class WholeFileWriter {
 public:
  WholeFileWriter();
  ~WholeFileWriter();
  WholeFileWriter(const WholeFileWriter&) = delete;
  WholeFileWriter& operator=(const WholeFileWriter&) = delete;

  // false with errno set as WriteWholeFile fails (EEXIST with `noReplace` and an existing
  // target, checked again at Commit).
  bool Open(std::string_view path, bool noReplace);
  bool Write(std::string_view piece);
  bool Commit();

 private:
  std::unique_ptr<PendingFile> pending_;
};

}  // namespace layer
