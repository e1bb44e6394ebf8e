/*
 * Reads and writes whole files named by Windows paths, giving the reason for a failure in errno.
 * FileReader opens regular files only and holds them to a size limit, both at opening and while
 * reading. WholeFileWriter collects pieces in a PendingFile that reaches the target only through
 * Commit. The destructors preserve errno, so ReadWholeFile and WriteWholeFile can return early
 * without losing the cause.
 */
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
  // Checked on the open descriptor, not the path, so the file tested is the one handed out.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    ::close(fd);
    errno = error;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

FileReader::~FileReader() {
  const int saved = errno;  // a failed read's reason outlives the reader
  if (fd_ >= 0) ::close(fd_);
  errno = saved;
}

bool FileReader::Open(std::string_view path, std::size_t maxSize) {
  auto host = HostPath(path);
  if (!host) {
    errno = ENOENT;
    return false;
  }
  const int fd = OpenRegularFile(*host, O_RDONLY, 0);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || static_cast<std::uintmax_t>(st.st_size) > maxSize) {
    const int error = errno;
    ::close(fd);
    errno = static_cast<std::uintmax_t>(st.st_size) > maxSize ? EFBIG : error;
    return false;
  }
  // An earlier file is closed only now; a failed Open leaves it in use.
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  maxSize_ = maxSize;
  size_ = static_cast<std::size_t>(st.st_size);
  read_ = 0;
  return true;
}

std::ptrdiff_t FileReader::Read(std::span<char> buffer) {
  if (fd_ < 0) {
    errno = EBADF;
    return -1;
  }
  ssize_t n = 0;
  do {
    n = ::read(fd_, buffer.data(), buffer.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) return -1;
  read_ += static_cast<std::size_t>(n);
  // With a limit of 100, a file of 90 bytes at opening that grows to 120 fails once the total
  // passes 100.
  if (read_ > maxSize_) {  // grew while being read
    errno = EFBIG;
    return -1;
  }
  return n;
}

std::optional<std::string> ReadWholeFile(std::string_view path, std::size_t maxSize) {
  FileReader reader;
  if (!reader.Open(path, maxSize)) return std::nullopt;
  std::string contents;
  // The size is only a hint for the allocation; reading goes on until a read returns 0.
  contents.reserve(reader.size());
  char buffer[1 << 16];
  while (true) {
    const std::ptrdiff_t n = reader.Read(buffer);
    if (n < 0) return std::nullopt;
    if (n == 0) return contents;
    contents.append(buffer, static_cast<std::size_t>(n));
  }
}

bool WriteWholeFile(std::string_view path, std::string_view contents, bool noReplace) {
  WholeFileWriter writer;
  // If a step fails, the later ones are skipped and the writer's destructor removes the temporary.
  return writer.Open(path, noReplace) && writer.Write(contents) && writer.Commit();
}

WholeFileWriter::WholeFileWriter() = default;

bool WholeFileWriter::Open(std::string_view path, bool noReplace) {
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
  // symlink_status does not follow links, so a dangling one counts as existing. This check only
  // fails early; the link in PendingFile::Commit decides if a target appears later.
  if (noReplace && std::filesystem::exists(std::filesystem::symlink_status(*host, ec))) {
    errno = EEXIST;
    return false;
  }
  auto pending = PendingFile::Begin(*host, noReplace);
  if (!pending) return false;
  // A file still pending from an earlier Open is dropped here, its temporary included.
  pending_ = std::make_unique<PendingFile>(std::move(*pending));
  return true;
}

bool WholeFileWriter::Write(std::string_view piece) {
  if (!pending_) {
    errno = EBADF;
    return false;
  }
  return WriteAll(pending_->fd(), piece.data(), piece.size());
}

WholeFileWriter::~WholeFileWriter() {
  const int saved = errno;  // a failed write's reason outlives the writer
  pending_.reset();
  errno = saved;
}

bool WholeFileWriter::Commit() {
  if (!pending_) {
    errno = EBADF;
    return false;
  }
  const bool ok = pending_->Commit(pending_->fd());
  const int saved = errno;
  // Success or not, the writer is finished: until the next Open, Write and Commit fail with EBADF.
  pending_.reset();
  errno = saved;
  return ok;
}

}  // namespace layer
