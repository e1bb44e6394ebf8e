#include "win/mapping.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "layer/handles.h"
#include "layer/paths.h"
#include "layer/shared_memory.h"
#include "layer/threads.h"
#include "win/system.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kGranularity = 65536;

std::uint64_t Fnv1a(std::string_view s) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

// The Windows name without its namespace prefix; nullopt for a name Windows refuses.
std::optional<std::string> PlainName(std::string_view name) {
  for (std::string_view prefix : {"Local\\", "Global\\"})
    if (name.substr(0, prefix.size()) == prefix) name.remove_prefix(prefix.size());
  if (name.empty() || name.size() > MAX_PATH || name.find('\\') != std::string_view::npos) return std::nullopt;
  return std::string(name);
}

// The name as a file-name-safe word; overly long names become a hash.
std::string Encode(std::string_view name) {
  std::string out;
  for (unsigned char c : name) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    if (plain && !(c == '.' && out.empty())) {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  if (out.size() > 160) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "~%016llx", static_cast<unsigned long long>(Fnv1a(name)));
    out = buf;
  }
  return out;
}

std::string RootTag() {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(Fnv1a(layer::Root().string()) & 0xffffffffu));
  return buf;
}

// Retries a flock interrupted by a signal.
int Flock(int fd, int op) {
  int r;
  do r = ::flock(fd, op);
  while (r < 0 && errno == EINTR);
  return r;
}

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.release();
    }
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// A lock file in the root's objects folder, owned by the user.
Fd OpenLockFile(const fs::path& path) {
  return Fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
}

// Holds the gate for the length of one create, open or last close.
class Gate {
 public:
  explicit Gate(const fs::path& path) : fd_(OpenLockFile(path)) {
    if (fd_ && Flock(fd_.get(), LOCK_EX) != 0) fd_.reset();
  }
  ~Gate() {
    if (fd_) Flock(fd_.get(), LOCK_UN);
  }
  explicit operator bool() const { return static_cast<bool>(fd_); }

 private:
  Fd fd_;
};

// A block of memory in this process's hands: the shared memory object and this process's hold
// on it. Mapping handles and views share one Section; when the last of them goes, the hold is
// released, and the last holder of all removes the object.
class Section {
 public:
  Section(Fd memory, std::uint64_t size) : memory_(std::move(memory)), size_(size) {}
  Section(Fd memory, std::uint64_t size, std::string shmName, fs::path gatePath, Fd hold)
      : memory_(std::move(memory)),
        size_(size),
        shmName_(std::move(shmName)),
        gatePath_(std::move(gatePath)),
        hold_(std::move(hold)) {}
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;
  ~Section() {
    if (!hold_) return;
    Gate gate(gatePath_);
    // Only the last holder can turn its shared lock into an exclusive one. The hold is dropped
    // before the gate, so that the next creator never sees a holder that is already leaving.
    if (gate && Flock(hold_.get(), LOCK_EX | LOCK_NB) == 0) ::shm_unlink(shmName_.c_str());
    hold_.reset();
  }

  int fd() const { return memory_.get(); }
  std::uint64_t size() const { return size_; }

 private:
  Fd memory_;
  std::uint64_t size_;
  std::string shmName_;
  fs::path gatePath_;
  Fd hold_;
};

class MappingObject final : public layer::KernelObject {
 public:
  MappingObject(std::shared_ptr<Section> section, bool writable) : section_(std::move(section)), writable_(writable) {}
  const std::shared_ptr<Section>& section() const { return section_; }
  bool writable() const { return writable_; }

 private:
  std::shared_ptr<Section> section_;
  bool writable_;
};

struct View {
  std::shared_ptr<Section> section;
  std::size_t length;
};

// The named sections this process holds, so that a second create or open in the same process
// finds the same block; and the views by base address.
struct State {
  std::mutex mutex;
  std::map<std::string, std::weak_ptr<Section>> named;
  std::map<const void*, View> views;
};

State& TheState() {
  static State* state = new State;  // outlives every static destructor that may close handles
  return *state;
}

struct Names {
  std::string key;  // root tag and encoded name: the map key and the lock files' stem
  std::string shm;
  fs::path gate;
  fs::path holders;
};

std::optional<Names> NamesFor(std::string_view windowsName, DWORD* error) {
  auto plain = PlainName(windowsName);
  if (!plain) {
    *error = ERROR_INVALID_NAME;
    return std::nullopt;
  }
  Names n;
  const std::string encoded = Encode(*plain);
  n.key = RootTag() + "-" + encoded;
  n.shm = layer::sys::SharedMemoryName(windowsName);
  const fs::path folder = layer::Root() / "objects";
  std::error_code ec;
  fs::create_directories(folder, ec);
  ::chmod(folder.c_str(), 0700);
  n.gate = folder / (encoded + ".gate");
  n.holders = folder / (encoded + ".holders");
  return n;
}

// True when the shared memory object is the user's own and closed to everybody else.
bool OwnedByUser(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

enum class Disposition { Create, Open };

// Finds or makes the section of a name. `existed` tells whether a live block was found.
std::shared_ptr<Section> Acquire(std::string_view windowsName, Disposition disposition, std::uint64_t size,
                                 bool* existed, DWORD* error) {
  auto names = NamesFor(windowsName, error);
  if (!names) return nullptr;
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  if (auto it = state.named.find(names->key); it != state.named.end())
    if (auto section = it->second.lock()) {
      *existed = true;
      return section;
    }

  Gate gate(names->gate);
  Fd hold = OpenLockFile(names->holders);
  if (!gate || !hold) {
    *error = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  Fd memory;
  std::uint64_t actualSize = size;
  if (Flock(hold.get(), LOCK_EX | LOCK_NB) == 0) {
    // Nobody alive holds the block: whatever is left of it belongs to a process that died.
    ::shm_unlink(names->shm.c_str());
    if (disposition == Disposition::Open) {
      *error = ERROR_FILE_NOT_FOUND;
      return nullptr;
    }
    memory = Fd(::shm_open(names->shm.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!memory || ::fchmod(memory.get(), 0600) != 0 || !OwnedByUser(memory.get())) {
      *error = ERROR_ACCESS_DENIED;  // another user's object squats on the name
      return nullptr;
    }
    if (::ftruncate(memory.get(), static_cast<off_t>(size)) != 0) {
      ::shm_unlink(names->shm.c_str());
      *error = ERROR_NOT_ENOUGH_MEMORY;
      return nullptr;
    }
    *existed = false;
  } else {
    memory = Fd(::shm_open(names->shm.c_str(), O_RDWR | O_CLOEXEC, 0));
    struct stat st {};
    if (!memory || !OwnedByUser(memory.get()) || ::fstat(memory.get(), &st) != 0) {
      *error = memory ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
      return nullptr;
    }
    actualSize = static_cast<std::uint64_t>(st.st_size);
    *existed = true;
  }
  if (Flock(hold.get(), LOCK_SH) != 0) {
    *error = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  auto section = std::make_shared<Section>(std::move(memory), actualSize, names->shm, names->gate, std::move(hold));
  state.named[names->key] = section;
  return section;
}

std::shared_ptr<Section> Anonymous(std::uint64_t size, DWORD* error) {
  Fd memory(::memfd_create("savers-mapping", MFD_CLOEXEC));
  if (!memory || ::ftruncate(memory.get(), static_cast<off_t>(size)) != 0) {
    *error = ERROR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  return std::make_shared<Section>(std::move(memory), size);
}

HANDLE Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

}  // namespace

namespace layer::sys {

std::string SharedMemoryName(std::string_view windowsName) {
  auto plain = PlainName(windowsName);
  return "/savers-" + std::to_string(::getuid()) + "-" + RootTag() + "-" + Encode(plain ? *plain : windowsName);
}

}  // namespace layer::sys

HANDLE CreateFileMappingA(HANDLE hFile, LPSECURITY_ATTRIBUTES, DWORD flProtect, DWORD dwMaximumSizeHigh,
                          DWORD dwMaximumSizeLow, LPCSTR lpName) {
  if (hFile != INVALID_HANDLE_VALUE) return Fail(ERROR_NOT_SUPPORTED);
  const DWORD protect = flProtect & 0xff;
  if (protect != PAGE_READONLY && protect != PAGE_READWRITE && protect != PAGE_WRITECOPY)
    return Fail(ERROR_INVALID_PARAMETER);
  const std::uint64_t size = (static_cast<std::uint64_t>(dwMaximumSizeHigh) << 32) | dwMaximumSizeLow;
  if (size == 0 || size > (std::uint64_t{1} << 40)) return Fail(ERROR_INVALID_PARAMETER);

  DWORD error = NO_ERROR;
  bool existed = false;
  std::shared_ptr<Section> section =
      lpName ? Acquire(lpName, Disposition::Create, size, &existed, &error) : Anonymous(size, &error);
  if (!section) return Fail(error);
  HANDLE handle = layer::AddHandle(std::make_shared<MappingObject>(section, protect == PAGE_READWRITE));
  SetLastError(existed ? ERROR_ALREADY_EXISTS : NO_ERROR);
  return handle;
}

HANDLE OpenFileMappingA(DWORD dwDesiredAccess, BOOL, LPCSTR lpName) {
  if (!lpName) return Fail(ERROR_INVALID_PARAMETER);
  DWORD error = NO_ERROR;
  bool existed = false;
  auto section = Acquire(lpName, Disposition::Open, 0, &existed, &error);
  if (!section) return Fail(error);
  const bool writable = (dwDesiredAccess & (FILE_MAP_WRITE | FILE_MAP_COPY)) != 0;
  HANDLE handle = layer::AddHandle(std::make_shared<MappingObject>(std::move(section), writable));
  SetLastError(NO_ERROR);
  return handle;
}

LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh, DWORD dwFileOffsetLow,
                     SIZE_T dwNumberOfBytesToMap) {
  auto mapping = layer::FindHandleAs<MappingObject>(hFileMappingObject);
  if (!mapping) return Fail(ERROR_INVALID_HANDLE);
  const bool write = (dwDesiredAccess & FILE_MAP_WRITE) != 0;
  const bool copy = (dwDesiredAccess & FILE_MAP_COPY) != 0 && !write;
  if (write && !mapping->writable()) return Fail(ERROR_ACCESS_DENIED);
  const std::uint64_t offset = (static_cast<std::uint64_t>(dwFileOffsetHigh) << 32) | dwFileOffsetLow;
  if (offset % kGranularity != 0) return Fail(ERROR_MAPPED_ALIGNMENT);
  const Section& section = *mapping->section();
  if (offset >= section.size()) return Fail(ERROR_ACCESS_DENIED);
  const std::uint64_t length = dwNumberOfBytesToMap == 0 ? section.size() - offset : dwNumberOfBytesToMap;
  if (length > section.size() - offset) return Fail(ERROR_ACCESS_DENIED);

  const int prot = PROT_READ | (write || copy ? PROT_WRITE : 0);
  void* base = ::mmap(nullptr, static_cast<std::size_t>(length), prot, copy ? MAP_PRIVATE : MAP_SHARED, section.fd(),
                      static_cast<off_t>(offset));
  if (base == MAP_FAILED) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  state.views[base] = View{mapping->section(), static_cast<std::size_t>(length)};
  return base;
}

BOOL UnmapViewOfFile(LPCVOID lpBaseAddress) {
  View view;
  {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    auto it = state.views.find(lpBaseAddress);
    if (it == state.views.end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    view = std::move(it->second);
    state.views.erase(it);
  }
  // A terminated thread may still read the view until the process ends, which is soon.
  if (!layer::ThreadsAbandoned()) ::munmap(const_cast<void*>(lpBaseAddress), view.length);
  return TRUE;  // the section goes (outside the lock) when this was its last view and handle
}
