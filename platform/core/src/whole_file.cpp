#include "layer/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "layer/paths.h"
#include "replace_file.h"

namespace layer {

int OpenRegularFile(const std::filesystem::path& path, int flags, unsigned mode) {
  // Non-blocking, so that opening a pipe that has no writer returns at once.
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    ::close(fd);
    errno = error;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::optional<std::string> ReadWholeFile(std::string_view path, std::size_t maxSize) {
  auto host = HostPath(path);
  if (!host) {
    errno = ENOENT;
    return std::nullopt;
  }
  const int fd = OpenRegularFile(*host, O_RDONLY, 0);
  if (fd < 0) return std::nullopt;
  std::string contents;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (ok && static_cast<std::uintmax_t>(st.st_size) > maxSize) {
    ok = false;
    errno = EFBIG;
  }
  if (ok) contents.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[1 << 16];
  while (ok) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (contents.size() + static_cast<std::size_t>(n) > maxSize) {  // grew while being read
      ok = false;
      errno = EFBIG;
      break;
    }
    contents.append(buffer, static_cast<std::size_t>(n));
  }
  const int saved = errno;
  ::close(fd);
  errno = saved;
  if (!ok) return std::nullopt;
  return contents;
}

bool WriteWholeFile(std::string_view path, std::string_view contents, bool noReplace) {
  auto host = HostPath(path);
  if (!host) {
    errno = ENOENT;
    return false;
  }
  std::error_code ec;
  if (std::filesystem::is_directory(*host, ec)) {
    errno = EISDIR;
    return false;
  }
  if (noReplace && std::filesystem::exists(std::filesystem::symlink_status(*host, ec))) {
    errno = EEXIST;
    return false;
  }
  return WriteWhole(*host, contents, noReplace);
}

}  // namespace layer
