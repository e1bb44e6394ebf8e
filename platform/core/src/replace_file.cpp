/*
 * Puts new contents in place of a target in one step, by way of a temporary file beside it. Begin
 * creates and locks the temporary, WriteAll fills it, and Commit flushes it before giving it the
 * target's name; a PendingFile destroyed without a Commit deletes it again. WriteWhole and
 * CopyWhole run that sequence for a buffer and for another file. The lock is what lets
 * RemoveStaleTemporaries tell a live writer's temporary from an abandoned one.
 */
#include "replace_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace fs = std::filesystem;

namespace layer {

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<PendingFile> PendingFile::Begin(const fs::path& target, bool noReplace) {
  // The temporary must share the target's folder, because rename and link work only within one
  // file system.
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".~XXXXXX")).string();
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // Held while the file is written: a temporary nobody holds was left by a dead process.
  ::flock(fd, LOCK_EX | LOCK_NB);
  // mkstemp makes the file private; give it the mode a newly created file would get.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  return PendingFile(pattern, target, fd, noReplace);
}

PendingFile::PendingFile(fs::path temp, fs::path target, int fd, bool noReplace)
    : temp_(std::move(temp)), target_(std::move(target)), fd_(fd), noReplace_(noReplace) {}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : temp_(std::move(other.temp_)),
      target_(std::move(other.target_)),
      fd_(other.fd_),
      noReplace_(other.noReplace_),
      done_(other.done_) {
  // Descriptor and temporary now belong to the new object; the moved-from one must neither close
  // nor unlink them.
  other.fd_ = -1;
  other.done_ = true;
}

PendingFile::~PendingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!done_) ::unlink(temp_.c_str());
}

int PendingFile::ReleaseFd() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

bool PendingFile::Commit(int fd) {
  if (done_) return false;
  // Set before anything can fail: from here Commit removes the temporary itself, so the destructor
  // must not try again.
  done_ = true;
  bool ok = ::fsync(fd) == 0;
  if (ok && noReplace_) {
    // A link, unlike a rename, refuses an existing target; the temporary name is then a spare
    // second name and goes either way.
    ok = ::link(temp_.c_str(), target_.c_str()) == 0;  // fails when the target appeared meanwhile
    const int saved = errno;
    ::unlink(temp_.c_str());
    if (ok) RemoveStaleTemporaries(target_);
    errno = saved;
    return ok;
  }
  if (ok) ok = ::rename(temp_.c_str(), target_.c_str()) == 0;
  if (!ok) {
    const int saved = errno;
    ::unlink(temp_.c_str());
    errno = saved;
    return false;
  }
  RemoveStaleTemporaries(target_);
  return true;
}

void RemoveStaleTemporaries(const fs::path& target) {
  const std::string prefix = "." + target.filename().string() + ".~";
  std::error_code ec;
  fs::directory_iterator it(target.parent_path().empty() ? fs::path(".") : target.parent_path(), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // mkostemp fills in exactly six characters: for a.txt the prefix .a.txt.~ has 8, so only names
    // of 14 characters qualify.
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    // O_NONBLOCK keeps a pipe of that name from blocking the open, and O_NOFOLLOW refuses a
    // symbolic link.
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st {};
    // A writer that is still alive holds its lock; only what nobody holds goes.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlink(it->path().c_str());
    }
    ::close(fd);
  }
}

bool WriteWhole(const fs::path& target, std::string_view contents, bool noReplace) {
  auto pending = PendingFile::Begin(target, noReplace);
  if (!pending) return false;
  if (!WriteAll(pending->fd(), contents.data(), contents.size())) return false;
  return pending->Commit(pending->fd());
}

bool CopyWhole(const fs::path& from, const fs::path& to, bool noReplace) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  auto pending = PendingFile::Begin(to, noReplace);
  bool ok = pending.has_value();
  char buffer[1 << 16];
  while (ok) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Zero is the end of the source; a negative count is a read error and rules out the commit.
      ok = n == 0;
      break;
    }
    ok = WriteAll(pending->fd(), buffer, static_cast<std::size_t>(n));
  }
  // The copy keeps the source's permission bits: a copied program must stay runnable.
  struct stat st {};
  ok = ok && ::fstat(in, &st) == 0 && ::fchmod(pending->fd(), st.st_mode & 07777) == 0;
  const int saved = errno;
  ::close(in);
  errno = saved;
  return ok && pending->Commit(pending->fd());
}

}  // namespace layer
