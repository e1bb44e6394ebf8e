#include "win/crt.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "layer/paths.h"
#include "replace_file.h"

namespace crt {
namespace {

// Files opened with "w": the temporary file each will be renamed from when closed.
std::mutex pendingMutex;
std::unordered_map<std::FILE*, layer::PendingFile> pending;

// "r" and "a" modes: only a regular file opens, so a pipe or folder never blocks or reads as
// empty.
std::FILE* OpenExisting(const std::filesystem::path& host, const char* mode) {
  const bool update = std::strchr(mode, '+') != nullptr;
  int flags = 0;
  if (mode[0] == 'r') {
    flags = update ? O_RDWR : O_RDONLY;
  } else if (mode[0] == 'a') {
    flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
  } else {
    errno = EINVAL;
    return nullptr;
  }
  const int fd = layer::OpenRegularFile(host, flags, 0666);
  if (fd < 0) return nullptr;
  std::FILE* stream = ::fdopen(fd, mode);
  if (!stream) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
  }
  return stream;
}

}  // namespace

std::FILE* fopen(const char* path, const char* mode) {
  if (!path || !mode) {
    errno = EINVAL;
    return nullptr;
  }
  auto host = layer::HostPath(path);
  if (!host) {
    errno = ENOENT;
    return nullptr;
  }
  if (mode[0] != 'w') return OpenExisting(*host, mode);

  std::error_code ec;
  if (std::filesystem::is_directory(*host, ec)) {
    errno = EISDIR;
    return nullptr;
  }
  auto file = layer::PendingFile::Begin(*host, false);
  if (!file) return nullptr;
  std::string fdMode(mode);
  std::FILE* stream = ::fdopen(file->fd(), fdMode.c_str());
  if (!stream) return nullptr;
  file->ReleaseFd();
  std::lock_guard lock(pendingMutex);
  pending.emplace(stream, std::move(*file));
  return stream;
}

int fclose(std::FILE* file) {
  if (!file) {
    errno = EINVAL;
    return EOF;
  }
  std::optional<layer::PendingFile> target;
  {
    std::lock_guard lock(pendingMutex);
    if (auto it = pending.find(file); it != pending.end()) {
      target.emplace(std::move(it->second));
      pending.erase(it);
    }
  }
  bool ok = std::fflush(file) == 0 && !std::ferror(file);
  if (target) ok = ok && target->Commit(::fileno(file));  // on failure the temporary file goes
  return (std::fclose(file) == 0 && ok) ? 0 : EOF;
}

}  // namespace crt
