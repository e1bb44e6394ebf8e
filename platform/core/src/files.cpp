/*
 * Carries out the Windows file calls on the host's file system. A path given by a program goes
 * through Resolve to become a host path, a POSIX or std::filesystem call does the work, and its
 * failure is turned into a Windows error code. Open files and searches live as objects in the
 * layer's handle table, and later calls look them up by handle. A file created or replaced whole
 * is written to a temporary file and takes its name only on closing, while one opened in place is
 * changed directly.
 */
#include "win/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/strings.h"
#include "layer/handles.h"
#include "layer/paths.h"
#include "layer/threads.h"
#include "replace_file.h"
#include "win/system.h"

namespace fs = std::filesystem;

namespace {

// ENOENT does not tell a missing file from a missing folder, so callers that need the difference
// pass the result through MissingError.
DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    // Unlisted errors also become a refusal, so a failure never ends up as NO_ERROR.
    default: return ERROR_ACCESS_DENIED;
  }
}

// The read-only attribute: no write permission for the owner. It holds for every user, as
// on Windows, whatever the process's own rights.
bool IsReadOnly(const fs::path& host) {
  // Only regular files count here, though AttributesOf also marks a folder without write
  // permission. A failed stat answers false and leaves the error to the call that follows.
  struct stat st {};
  return ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR);
}

// Returns FALSE so that a BOOL function can set the error and leave in one statement. Callers pass
// errno as part of the argument, so it is read before SetLastError runs.
BOOL FailWith(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// The host path of a Windows path, with ERROR_PATH_NOT_FOUND set when it names no place.
std::optional<fs::path> Resolve(LPCSTR path) {
  // A thread with a suspension pending stops here, before the call has touched the file system.
  layer::SafePoint();
  auto host = path ? layer::HostPath(path) : std::nullopt;
  // A null or empty path is an invalid name; other text that maps to no host place is a path not
  // found.
  if (!host) SetLastError(path && *path ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_NAME);
  return host;
}

// ERROR_PATH_NOT_FOUND when the folder that would hold `host` is missing, else `otherwise`.
DWORD MissingError(const fs::path& host, DWORD otherwise) {
  // With no folder C:\A, opening C:\A\B.TXT gives ERROR_PATH_NOT_FOUND; with the folder there but
  // no file, it gives ERROR_FILE_NOT_FOUND. The caller's errno is already converted into
  // `otherwise` before this check can change it.
  std::error_code ec;
  return fs::is_directory(host.parent_path(), ec) ? otherwise : ERROR_PATH_NOT_FOUND;
}

// Owns the descriptor of an open file and, when the file is being created or replaced whole, the
// pending temporary file behind it.
class FileObject final : public layer::KernelObject {
 public:
  FileObject(int fd, std::optional<layer::PendingFile> pending) : fd_(fd), pending_(std::move(pending)) {}
  // A destructor cannot report a failed commit; a caller learns of it only through an explicit
  // Close.
  ~FileObject() override { Close(); }

  bool Close() override {
    // A negative descriptor marks a closed object, so the destructor does nothing after an
    // explicit Close.
    if (fd_ < 0) return true;
    bool ok = true;
    if (pending_) {
      // The commit needs the descriptor still open, so it comes before ::close. The descriptor is
      // closed even when the commit fails.
      ok = pending_->Commit(fd_);
      pending_.reset();
    }
    ::close(fd_);
    fd_ = -1;
    return ok;
  }
  int fd() const { return fd_; }

 private:
  int fd_;
  std::optional<layer::PendingFile> pending_;
};

// The shared pointer keeps the object in existence until the calling function is done with it.
std::shared_ptr<FileObject> FileOf(HANDLE handle) {
  auto file = layer::FindHandleAs<FileObject>(handle);
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

}  // namespace

// The dispositions fall into two families: CREATE_NEW, CREATE_ALWAYS and TRUNCATE_EXISTING build
// new contents beside the target, and OPEN_EXISTING and OPEN_ALWAYS work on the file itself. Share
// mode, security, flags and template are ignored.
HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD /*dwShareMode*/,
                   LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, DWORD dwCreationDisposition,
                   DWORD /*dwFlagsAndAttributes*/, HANDLE /*hTemplateFile*/) {
  auto host = Resolve(lpFileName);
  if (!host) return INVALID_HANDLE_VALUE;

  std::error_code ec;
  // Noted before anything is opened, because afterwards a new file could not be told from an old
  // one when the last error is set.
  const bool exists = fs::exists(*host, ec);
  if (exists && fs::is_directory(*host, ec)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  const bool wantRead = dwDesiredAccess & GENERIC_READ;
  const bool wantWrite = dwDesiredAccess & GENERIC_WRITE;
  const bool replaces = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING;
  // Checked by hand because the host would not refuse it: a rename over a file needs permission on
  // the folder only, and a privileged process may write anyway. CREATE_ALWAYS counts as a change
  // even when only read access is asked for.
  if (exists && (wantWrite || replaces) && IsReadOnly(*host)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }

  switch (dwCreationDisposition) {
    case CREATE_NEW:
    case CREATE_ALWAYS:
    case TRUNCATE_EXISTING: {
      if (dwCreationDisposition == CREATE_NEW && exists) {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
      }
      // Truncating needs both an existing file and write access. When both are lacking, the
      // missing file is what gets reported.
      if (dwCreationDisposition == TRUNCATE_EXISTING && (!exists || !wantWrite)) {
        SetLastError(exists ? ERROR_INVALID_PARAMETER : MissingError(*host, ERROR_FILE_NOT_FOUND));
        return INVALID_HANDLE_VALUE;
      }
      // The new contents go to a temporary file beside the target; CloseHandle renames it into
      // place, so the old file stays whole until the new one is complete.
      auto pending = layer::PendingFile::Begin(*host, dwCreationDisposition == CREATE_NEW);
      if (!pending) {
        SetLastError(MissingError(*host, ErrorFromErrno(errno)));
        return INVALID_HANDLE_VALUE;
      }
      // The descriptor passes to the FileObject, which closes it; `pending` keeps what the commit
      // needs.
      const int fd = pending->ReleaseFd();
      HANDLE handle = layer::AddHandle(std::make_shared<FileObject>(fd, std::move(pending)));
      // ERROR_ALREADY_EXISTS accompanies a valid handle here, so success is judged by the handle
      // and not by the last error. It is set after AddHandle so that nothing in between replaces
      // it.
      SetLastError(exists && dwCreationDisposition == CREATE_ALWAYS ? ERROR_ALREADY_EXISTS : NO_ERROR);
      return handle;
    }
    case OPEN_EXISTING:
    case OPEN_ALWAYS: {
      // Asking for neither read nor write access opens the file for reading.
      int flags = wantWrite ? (wantRead ? O_RDWR : O_WRONLY) : O_RDONLY;
      // O_CREAT without O_TRUNC: a missing file is made, an existing one keeps its contents.
      if (dwCreationDisposition == OPEN_ALWAYS) flags |= O_CREAT;
      const int fd = layer::OpenRegularFile(*host, flags, 0644);
      if (fd < 0) {
        SetLastError(errno == ENOENT ? MissingError(*host, ERROR_FILE_NOT_FOUND) : ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
      }
      // With no pending file, Close has nothing to commit; writes reach the file as they are made.
      HANDLE handle = layer::AddHandle(std::make_shared<FileObject>(fd, std::nullopt));
      SetLastError(exists && dwCreationDisposition == OPEN_ALWAYS ? ERROR_ALREADY_EXISTS : NO_ERROR);
      return handle;
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPVOID /*lpOverlapped*/) {
  // Cleared first, so every failure below leaves a count of 0.
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  auto file = FileOf(hFile);
  if (!file) return FALSE;
  // A null buffer is accepted for a request of 0 bytes, which skips the loop and succeeds.
  if (!lpBuffer && nNumberOfBytesToRead) return FailWith(ERROR_INVALID_PARAMETER);
  auto* out = static_cast<char*>(lpBuffer);
  DWORD total = 0;
  // One read may return less than asked, so it repeats until the request is met or the file ends.
  // Asking for 100 bytes of a 60-byte file reads 60, then 0, and succeeds with a count of 60.
  while (total < nNumberOfBytesToRead) {
    const ssize_t n = ::read(file->fd(), out + total, nNumberOfBytesToRead - total);
    // A signal interrupted the call before any data moved, so it is simply made again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FailWith(ERROR_READ_FAULT);
    if (n == 0) break;  // end of file: success with fewer bytes, as on Windows
    total += static_cast<DWORD>(n);
  }
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = total;
  return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPVOID /*lpOverlapped*/) {
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
  auto file = FileOf(hFile);
  if (!file) return FALSE;
  if (!lpBuffer && nNumberOfBytesToWrite) return FailWith(ERROR_INVALID_PARAMETER);
  const auto* in = static_cast<const char*>(lpBuffer);
  DWORD total = 0;
  while (total < nNumberOfBytesToWrite) {
    const ssize_t n = ::write(file->fd(), in + total, nNumberOfBytesToWrite - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Bytes from earlier rounds are already in the file, so the count is reported along with the
      // failure.
      if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = total;
      // write gives EBADF for a descriptor opened only for reading, which a Windows program
      // expects to see as access denied.
      return FailWith(errno == ENOSPC ? ERROR_DISK_FULL : errno == EBADF ? ERROR_ACCESS_DENIED : ERROR_WRITE_FAULT);
    }
    total += static_cast<DWORD>(n);
  }
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = total;
  return TRUE;
}

DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
  auto file = FileOf(hFile);
  if (!file) return INVALID_SET_FILE_POINTER;
  const int whence = dwMoveMethod == FILE_BEGIN     ? SEEK_SET
                     : dwMoveMethod == FILE_CURRENT ? SEEK_CUR
                     : dwMoveMethod == FILE_END     ? SEEK_END
                                                    : -1;
  // The SEEK_ constants are not negative, so -1 can stand for an unknown move method.
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // Without a high part the distance is a signed 32-bit number, so -10 moves back ten bytes.
  off_t distance = lDistanceToMove;
  // With a high part the two halves form one signed 64-bit distance: moving back ten takes -1 and
  // -10. The low half is made unsigned first, or its sign would spread over the high half; 0 and
  // -1 mean 4294967295 forward.
  if (lpDistanceToMoveHigh)
    distance = static_cast<off_t>((static_cast<std::uint64_t>(static_cast<DWORD>(*lpDistanceToMoveHigh)) << 32) |
                                  static_cast<DWORD>(lDistanceToMove));
  const off_t position = ::lseek(file->fd(), distance, whence);
  if (position < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);  // a move before the start of the file
    return INVALID_SET_FILE_POINTER;
  }
  if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(position >> 32);
  // The low half of a valid position can equal INVALID_SET_FILE_POINTER, and NO_ERROR is how the
  // caller tells that from a failure.
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(position);
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  auto file = FileOf(hFile);
  // Taken from the descriptor and not the name, so a file being replaced shows the size of its new
  // contents so far.
  struct stat st {};
  if (!file || ::fstat(file->fd(), &st) != 0) {
    // When the handle was not found, FileOf has already set the error.
    if (file) SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
  // As in SetFilePointer, it tells a low half equal to INVALID_FILE_SIZE from a failure.
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(size);
}

// Serves every kind of handle in the table, not just files. A file created or replaced whole takes
// its place only on closing, so the result matters even after every WriteFile has succeeded.
BOOL CloseHandle(HANDLE hObject) {
  if (!layer::FindHandle(hObject)) return FailWith(ERROR_INVALID_HANDLE);
  if (!layer::CloseKernelHandle(hObject)) return FailWith(ERROR_WRITE_FAULT);
  return TRUE;
}

BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
  auto from = Resolve(lpExistingFileName);
  if (!from) return FALSE;
  auto to = Resolve(lpNewFileName);
  if (!to) return FALSE;
  std::error_code ec;
  // False for a missing source as well as for a folder, so the error is chosen by a second look.
  if (!fs::is_regular_file(*from, ec))
    return FailWith(fs::exists(*from, ec) ? ERROR_ACCESS_DENIED : MissingError(*from, ERROR_FILE_NOT_FOUND));
  if (fs::exists(*to, ec)) {
    if (bFailIfExists) return FailWith(ERROR_FILE_EXISTS);
    if (fs::is_directory(*to, ec) || IsReadOnly(*to)) return FailWith(ERROR_ACCESS_DENIED);
    // Two different names can lead to the same file through links, so the files themselves are
    // compared, not the paths. This comes after the existence check because the comparison needs
    // both to be there.
    if (fs::equivalent(*from, *to, ec)) return FailWith(ERROR_SHARING_VIOLATION);
  }
  if (!layer::CopyWhole(*from, *to, bFailIfExists != 0)) return FailWith(MissingError(*to, ErrorFromErrno(errno)));
  return TRUE;
}

BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
  auto from = Resolve(lpExistingFileName);
  if (!from) return FALSE;
  auto to = Resolve(lpNewFileName);
  if (!to) return FALSE;
  std::error_code ec;
  if (!fs::exists(*from, ec)) return FailWith(MissingError(*from, ERROR_FILE_NOT_FOUND));
  // A POSIX rename would silently replace an existing file, so the refusal has to come first.
  if (fs::exists(*to, ec)) return FailWith(ERROR_ALREADY_EXISTS);
  fs::rename(*from, *to, ec);
  if (ec) return FailWith(MissingError(*to, ErrorFromErrno(ec.value())));
  return TRUE;
}

BOOL DeleteFileA(LPCSTR lpFileName) {
  auto host = Resolve(lpFileName);
  if (!host) return FALSE;
  std::error_code ec;
  // The link itself is looked at, not its target: a dangling link can still be deleted, and a link
  // to a folder is removed as a link.
  const auto status = fs::symlink_status(*host, ec);
  if (!fs::exists(status)) return FailWith(MissingError(*host, ERROR_FILE_NOT_FOUND));
  // unlink asks for permission on the folder only, so the file's read-only attribute must be
  // enforced here.
  if (fs::is_directory(status) || IsReadOnly(*host)) return FailWith(ERROR_ACCESS_DENIED);
  if (::unlink(host->c_str()) != 0) return FailWith(ErrorFromErrno(errno));
  return TRUE;
}

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/) {
  auto host = Resolve(lpPathName);
  if (!host) return FALSE;
  // Two codes differ from the general table: an existing name gives ERROR_ALREADY_EXISTS, not
  // ERROR_FILE_EXISTS, and ENOENT can only mean that a parent folder is missing.
  if (::mkdir(host->c_str(), 0755) != 0)
    return FailWith(errno == EEXIST   ? ERROR_ALREADY_EXISTS
                    : errno == ENOENT ? ERROR_PATH_NOT_FOUND
                                      : ErrorFromErrno(errno));
  return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR lpPathName) {
  auto host = Resolve(lpPathName);
  if (!host) return FALSE;
  std::error_code ec;
  if (!fs::exists(*host, ec)) return FailWith(MissingError(*host, ERROR_FILE_NOT_FOUND));
  if (!fs::is_directory(*host, ec)) return FailWith(ERROR_DIRECTORY);
  // POSIX lets rmdir report a folder with contents as EEXIST or ENOTEMPTY, and both must end as
  // ERROR_DIR_NOT_EMPTY.
  if (::rmdir(host->c_str()) != 0) return FailWith(errno == EEXIST ? ERROR_DIR_NOT_EMPTY : ErrorFromErrno(errno));
  return TRUE;
}

namespace {

DWORD AttributesOf(const fs::path& host, const struct stat& st) {
  DWORD attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  const std::string name = host.filename().string();
  // Follows the Unix custom for hidden names: ".profile" is hidden, while "." (by its length) and
  // ".." are not.
  if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= FILE_ATTRIBUTE_HIDDEN;
  // A plain writable file therefore has a nonzero attribute value.
  if (!S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_ARCHIVE;
  return attributes;
}

FILETIME FileTimeOf(const struct timespec& ts) {
  // 100-ns intervals since 1601-01-01.
  constexpr std::uint64_t epochDifference = 116444736000000000ull;
  // One second and 500 nanoseconds after the Unix epoch adds 10,000,005 intervals. Times before
  // 1970 also come out right, since the unsigned sum wraps around.
  const std::uint64_t t = epochDifference + static_cast<std::uint64_t>(ts.tv_sec) * 10000000ull +
                          static_cast<std::uint64_t>(ts.tv_nsec) / 100;
  return {static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
}

}  // namespace

DWORD GetFileAttributesA(LPCSTR lpFileName) {
  auto host = Resolve(lpFileName);
  struct stat st {};
  if (!host) return INVALID_FILE_ATTRIBUTES;
  if (::stat(host->c_str(), &st) != 0) {
    SetLastError(MissingError(*host, ERROR_FILE_NOT_FOUND));
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(*host, st);
}

BOOL SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes) {
  auto host = Resolve(lpFileName);
  struct stat st {};
  if (!host) return FALSE;
  if (::stat(host->c_str(), &st) != 0) return FailWith(MissingError(*host, ERROR_FILE_NOT_FOUND));
  // Keeps the permission bits and drops the file type, which chmod does not take.
  mode_t mode = st.st_mode & 07777;
  // Setting read-only removes write permission for everyone, and clearing it gives it back to the
  // owner alone: 0664 becomes 0444, then 0644. Other attributes in the argument have no effect.
  mode = (dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
  if (::chmod(host->c_str(), mode) != 0) return FailWith(ErrorFromErrno(errno));
  return TRUE;
}

// --- Searches -----------------------------------------------------------------------------

namespace layer {

// Windows' wildcard match: '*' any run, '?' one character, letters without regard to case;
// a pattern ending in ".*" also matches names without an extension ("*.*" matches "README").
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // Drops the ".*" and matches the rest, for names without a dot only; a name with a dot goes
  // through the ordinary match below.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" && name.find('.') == std::string_view::npos &&
      WildcardMatch(pattern.substr(0, pattern.size() - 2), name))
    return true;
  // starP and starN remember the latest '*' and where the text after its run begins, so a mismatch
  // can go back there.
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || EqualsNoCase(pattern.substr(p, 1), name.substr(n, 1)))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      // The '*' takes one more character and matching resumes just after it. For "*.scr" and
      // "a.b.scr" the first dot matches, 's' fails against 'b', and the run grows until it holds
      // "a.b". Going back to the latest '*' is enough, as an earlier one could gain nothing by
      // taking more.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Only stars may be left over: "a*" matches "a", but "a?" does not.
  return p == pattern.size();
}

}  // namespace layer

namespace {

struct FoundEntry {
  std::string name;
  fs::path host;
};

// Holds the names found when the search began and the position of the next one. Details are read
// as each entry is handed out, so sizes and times are current, but files made later do not appear.
class FindObject final : public layer::KernelObject {
 public:
  explicit FindObject(std::vector<FoundEntry> entries) : entries_(std::move(entries)) {}
  bool Next(WIN32_FIND_DATAA* data) {
    while (next_ < entries_.size()) {
      const FoundEntry& entry = entries_[next_++];
      struct stat st {};
      if (::stat(entry.host.c_str(), &st) != 0) continue;  // removed since the search began
      // Clears what is not filled in below, such as the size of a folder.
      std::memset(data, 0, sizeof *data);
      data->dwFileAttributes = AttributesOf(entry.host, st);
      // stat has no creation time, so the last write stands in for it.
      data->ftCreationTime = data->ftLastWriteTime = FileTimeOf(st.st_mtim);
      data->ftLastAccessTime = FileTimeOf(st.st_atim);
      if (!S_ISDIR(st.st_mode)) {
        data->nFileSizeHigh = static_cast<DWORD>(static_cast<std::uint64_t>(st.st_size) >> 32);
        data->nFileSizeLow = static_cast<DWORD>(st.st_size);
      }
      layer::CopyTruncated(entry.name, data->cFileName, sizeof data->cFileName);
      return true;
    }
    return false;
  }

 private:
  std::vector<FoundEntry> entries_;
  std::size_t next_ = 0;
};

}  // namespace

HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
  if (!lpFileName || !lpFindFileData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string_view request(lpFileName);
  const auto cut = request.find_last_of("\\/");
  // "C:\WINDOWS\*.SCR" splits into the folder "C:\WINDOWS\" and the pattern "*.SCR"; a request
  // without a separator searches the current folder.
  std::string pattern(cut == std::string_view::npos ? request : request.substr(cut + 1));
  std::string folder = cut == std::string_view::npos ? "." : std::string(request.substr(0, cut + 1));
  if (cut == 2 && request[1] == ':') folder = std::string(request.substr(0, 3));  // "C:\*.*"
  // A request ending in a separator names no entry to look for.
  if (pattern.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto dir = Resolve(folder.c_str());
  std::error_code ec;
  if (!dir || !fs::is_directory(*dir, ec)) {
    // Replaces whatever error Resolve set, so a bad folder gives one code whatever the cause.
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::vector<FoundEntry> entries;
  // The top of a drive has no "." and ".." entries on Windows.
  const bool isDriveTop = *dir == fs::path("/") || dir->parent_path() == layer::Root();
  if (!isDriveTop) {
    for (const char* dot : {".", ".."})
      if (layer::WildcardMatch(pattern, dot)) entries.push_back({dot, *dir / dot});
  }
  // Sorted apart from the dot entries, which stay in front.
  std::vector<FoundEntry> named;
  // The error_code forms do not throw; a folder that stops being readable ends the loop with the
  // names found so far.
  for (fs::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.size() < MAX_PATH && layer::WildcardMatch(pattern, name)) named.push_back({name, it->path()});
  }
  // The host lists a folder in no particular order; sorting makes searches repeatable.
  std::sort(named.begin(), named.end(), [](const FoundEntry& a, const FoundEntry& b) {
    return layer::LowerAscii(a.name) < layer::LowerAscii(b.name);
  });
  entries.insert(entries.end(), named.begin(), named.end());

  auto find = std::make_shared<FindObject>(std::move(entries));
  // The first entry is fetched before a handle exists, so a search without a match leaves nothing
  // to close.
  if (!find->Next(lpFindFileData)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return layer::AddHandle(find);
}

BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
  auto find = layer::FindHandleAs<FindObject>(hFindFile);
  if (!find) return FailWith(ERROR_INVALID_HANDLE);
  if (!lpFindFileData) return FailWith(ERROR_INVALID_PARAMETER);
  // The ordinary end of a search, told from a real failure by its code.
  if (!find->Next(lpFindFileData)) return FailWith(ERROR_NO_MORE_FILES);
  return TRUE;
}

BOOL FindClose(HANDLE hFindFile) {
  // Only search handles are accepted; files are closed with CloseHandle.
  if (!layer::FindHandleAs<FindObject>(hFindFile)) return FailWith(ERROR_INVALID_HANDLE);
  layer::CloseKernelHandle(hFindFile);
  return TRUE;
}

DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
  std::error_code ec;
  // Made on demand so that a program can create files there at once. A failure is not reported;
  // the path is returned either way.
  fs::create_directories(layer::Root() / "drive_c" / "WINDOWS" / "TEMP", ec);
  // Returns 16 when the path fits and 17, with room for the zero, when it does not.
  return layer::CopyOrNeeded("C:\\WINDOWS\\TEMP\\", lpBuffer, nBufferLength);
}

DWORD GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart) {
  auto host = Resolve(lpFileName);
  if (!host) return 0;
  std::string full = layer::WindowsPath(*host);
  const DWORD n = layer::CopyOrNeeded(full, lpBuffer, nBufferLength);
  // Equality means the path was copied, since a buffer too small returns one more. Only then may
  // lpFilePart point into lpBuffer.
  if (n == full.size() && lpFilePart) {
    // For "C:\A\B.TXT" the cut is at 4 and the file part starts at 5; a path ending in a backslash
    // has none and gives null.
    const auto cut = full.find_last_of('\\');
    *lpFilePart = cut + 1 < full.size() ? lpBuffer + cut + 1 : nullptr;
  }
  return n;
}
