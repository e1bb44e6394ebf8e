// fopen and fclose with the Linux build's promise: a file opened for writing is written into a
// temporary file beside it and moved into place by fclose, so a reader never sees half a file.

#include "win/crt.h"

#include <io.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "win/files.h"

namespace crt {
namespace {

struct Pending {
  std::string temporary, target;
};

std::mutex pendingMutex;
std::unordered_map<std::FILE*, Pending> pending;
unsigned long long temporaries = 0;

}  // namespace

std::FILE* fopen(const char* path, const char* mode) {
  if (!path || !mode) {
    errno = EINVAL;
    return nullptr;
  }
  if (mode[0] != 'w') {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      errno = EISDIR;
      return nullptr;
    }
    return std::fopen(path, mode);
  }
  std::lock_guard lock(pendingMutex);
  Pending file{std::string(path) + ".~" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++temporaries),
               path};
  std::FILE* stream = std::fopen(file.temporary.c_str(), mode);
  if (stream) pending.emplace(stream, std::move(file));
  return stream;
}

int fclose(std::FILE* file) {
  if (!file) {
    errno = EINVAL;
    return EOF;
  }
  Pending target;
  bool replacing = false;
  {
    std::lock_guard lock(pendingMutex);
    if (auto it = pending.find(file); it != pending.end()) {
      target = std::move(it->second);
      pending.erase(it);
      replacing = true;
    }
  }
  bool ok = std::fflush(file) == 0 && !std::ferror(file);
  if (replacing) ok = ok && _commit(_fileno(file)) == 0;
  ok = std::fclose(file) == 0 && ok;
  if (replacing) {
    ok = ok && MoveFileExA(target.temporary.c_str(), target.target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok) DeleteFileA(target.temporary.c_str());
  }
  return ok ? 0 : EOF;
}

}  // namespace crt
