#pragma once
// Files written whole or not at all: the new contents go to a temporary file in the target's
// folder, which is renamed over the target only once it is complete and flushed.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>

namespace layer {

class PendingFile {
 public:
  // A temporary file beside `target`, open for reading and writing; nullopt with errno set when
  // it cannot be made. With `noReplace`, Commit fails when the target exists by then.
  static std::optional<PendingFile> Begin(const std::filesystem::path& target, bool noReplace);

  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&&) = delete;
  ~PendingFile();  // removes the temporary file unless committed

  // Hands the descriptor over to the caller, who passes it back to Commit.
  int ReleaseFd();
  int fd() const { return fd_; }
  // Flushes `fd` and moves the temporary file into place; false (errno set) when that fails,
  // in which case the target is untouched.
  bool Commit(int fd);

 private:
  PendingFile(std::filesystem::path temp, std::filesystem::path target, int fd, bool noReplace);
  std::filesystem::path temp_;
  std::filesystem::path target_;
  int fd_;
  bool noReplace_;
  bool done_ = false;
};

// write(2) of all `size` bytes, again after a short write or an interruption.
bool WriteAll(int fd, const char* data, std::size_t size);

// Replaces `target` with `contents` (or makes it only when it does not exist, with noReplace).
bool WriteWhole(const std::filesystem::path& target, std::string_view contents, bool noReplace = false);

// open(2) of a regular file only: a folder (EISDIR), pipe or device (EACCES) fails at once
// instead of being opened or waited on (whole_file.cpp).
int OpenRegularFile(const std::filesystem::path& path, int flags, unsigned mode);

// Removes temporary files that writes to `target` left behind when their process died
// (replace_file.cpp).
void RemoveStaleTemporaries(const std::filesystem::path& target);
// Copies `from` over `to` (or only when `to` does not exist, with noReplace).
bool CopyWhole(const std::filesystem::path& from, const std::filesystem::path& to, bool noReplace);

}  // namespace layer
