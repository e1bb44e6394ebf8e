/*
 * Starts and tracks child processes behind the Windows process calls. WinExec and CreateProcessA
 * split the command line and hand it to Start, which lets the installed mapper replace or absorb
 * the command, finds the program and spawns it without a shell. CreateProcessA wraps the pid in a
 * ProcessObject, whose handle serves waiting, exit codes and termination; WinExec keeps no object.
 * Each child must be collected with waitpid, either by its ProcessObject or by a background
 * thread. Pid 0 stands throughout for a command the mapper handled itself.
 */
#include "win/process.h"

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "layer/handles.h"
#include "layer/paths.h"
#include "layer/process.h"
#include "win/system.h"

extern char** environ;

namespace fs = std::filesystem;

namespace layer {

namespace {

std::mutex mapperMutex;
CommandMapper commandMapper;

// An executable file at `path`, trying the name without ".exe" too, since programs here carry
// no extension.
std::optional<fs::path> ExecutableAt(const fs::path& path) {
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) return path;
  const std::string name = path.filename().string();
  if (name.size() > 4 && EqualsNoCase(std::string_view(name).substr(name.size() - 4), ".exe")) {
    // Going through the Windows path and back matches the shortened name without regard to case,
    // so "Clock.EXE" can find "clock".
    auto host = HostPath(WindowsPath(path.parent_path()) + "\\" + name.substr(0, name.size() - 4));
    if (host && fs::is_regular_file(*host, ec)) return host;
  }
  return std::nullopt;
}

}  // namespace

void SetCommandMapper(CommandMapper mapper) {
  std::lock_guard lock(mapperMutex);
  commandMapper = std::move(mapper);
}

// The result is nullopt to run the command unchanged, an empty list when nothing is left to start,
// or the arguments to run instead. The mapper is copied under the lock and called outside it, so
// it may itself call SetCommandMapper without a deadlock.
std::optional<std::vector<std::string>> MapCommand(const std::vector<std::string>& args) {
  CommandMapper mapper;
  {
    std::lock_guard lock(mapperMutex);
    mapper = commandMapper;
  }
  return mapper ? mapper(args) : std::nullopt;
}

// A name with a separator or a colon is looked up only at that place. A bare name is tried in this
// program's own folder, then in the SYSTEM folder, then along PATH, where its case must match and
// ".exe" is not dropped.
std::optional<fs::path> FindProgram(std::string_view name) {
  if (name.empty()) return std::nullopt;
  if (name.find_first_of("\\/:") != std::string_view::npos) {
    auto host = HostPath(name);
    return host ? ExecutableAt(*host) : std::nullopt;
  }
  std::error_code ec;
  std::vector<std::string> folders;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) folders.push_back(WindowsPath(self.parent_path()));
  folders.push_back("C:\\WINDOWS\\SYSTEM");
  for (const auto& folder : folders)
    if (auto host = HostPath(folder + "\\" + std::string(name)))
      if (auto found = ExecutableAt(*host)) return found;
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest(path);
    while (!rest.empty()) {
      const auto colon = rest.find(':');
      const fs::path dir(std::string(rest.substr(0, colon)));
      // With "/bin:/usr/bin" the first pass takes "/bin" and leaves "/usr/bin"; the second finds
      // no colon, takes the rest and empties it, which ends the loop.
      rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
      if (dir.empty()) continue;
      if (::access((dir / std::string(name)).c_str(), X_OK) == 0) return dir / std::string(name);
    }
  }
  return std::nullopt;
}

}  // namespace layer

namespace {

BOOL FailWith(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// A child nobody waits for is reaped in the background, so that it never stays a zombie;
// closing its handle does not end it, as on Windows.
void ReapInBackground(pid_t pid) {
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
}

class ProcessObject final : public layer::WaitableObject {
 public:
  explicit ProcessObject(pid_t pid) : pid_(pid) {}
  ~ProcessObject() override {
    // Pid 0 must not get to waitpid, where it would mean any child of the process group.
    if (pid_ > 0 && !Reaped()) ReapInBackground(pid_);
  }

  pid_t pid() const { return pid_; }

  // Waits up to `ms` (INFINITE: no limit) for the process to end.
  bool Wait(DWORD ms) override {
    if (pid_ == 0 || Reaped()) return true;
    // A pidfd becomes readable when the process ends, so poll can wait with a time limit, which
    // waitpid lacks. Poll does not collect the child; the blocking TryReap afterwards does, and
    // returns promptly because the child has already ended.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (pidfd >= 0) {
      pollfd p{pidfd, POLLIN, 0};
      int r;
      do r = ::poll(&p, 1, ms == INFINITE ? -1 : static_cast<int>(ms));
      while (r < 0 && errno == EINTR);
      ::close(pidfd);
      return r > 0 && TryReap(true);
    }
    // Where no pidfd can be had, the child is checked every 5 ms. The unsigned subtraction stays
    // right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
    const DWORD start = GetTickCount();
    while (!TryReap(false)) {
      if (ms != INFINITE && GetTickCount() - start >= ms) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  std::optional<DWORD> ExitCode() {
    if (!Reaped() && !TryReap(false)) return std::nullopt;
    return exitCode_.load();
  }

 private:
  bool Reaped() const { return reaped_.load(); }
  // The mutex lets only one thread collect the status, since a pid that has been waited for may be
  // given to another process. exitCode_ is stored before reaped_, because ExitCode reads it
  // without the mutex once reaped_ is true.
  bool TryReap(bool block) {
    std::lock_guard lock(mutex_);
    if (reaped_) return true;
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    if (r != pid_) return false;
    exitCode_ =
        WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status)) : static_cast<DWORD>(128 + WTERMSIG(status));
    reaped_ = true;
    return true;
  }

  pid_t pid_;
  std::mutex mutex_;
  std::atomic<bool> reaped_{false};
  std::atomic<DWORD> exitCode_{0};
};

// The main thread of a started process: a handle to close, nothing more.
class ChildThreadObject final : public layer::KernelObject {};

// Starts `args` (program name first) without a shell; the Windows error on failure.
std::optional<pid_t> Start(std::vector<std::string> args, const char* currentDirectory, DWORD* error) {
  if (args.empty()) {
    *error = ERROR_FILE_NOT_FOUND;
    return std::nullopt;
  }
  if (auto mapped = layer::MapCommand(args)) {
    if (mapped->empty()) {  // handled by the mapper (logged under automation): nothing to start
      *error = NO_ERROR;
      return pid_t{0};
    }
    args = std::move(*mapped);
  }
  auto program = layer::FindProgram(args[0]);
  if (!program) {
    *error = args[0].find_first_of("\\/") != std::string::npos ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    return std::nullopt;
  }
  std::optional<fs::path> cwd;
  if (currentDirectory) {
    cwd = layer::HostPath(currentDirectory);
    std::error_code ec;
    if (!cwd || !fs::is_directory(*cwd, ec)) {
      *error = ERROR_DIRECTORY;
      return std::nullopt;
    }
  }
  std::vector<char*> argv;
  const std::string path = program->string();
  // The child sees the resolved path as its argv[0], not the name the caller gave. The pointers
  // refer into path and args, which must stay unchanged until the spawn returns.
  argv.push_back(const_cast<char*>(path.c_str()));
  for (std::size_t i = 1; i < args.size(); ++i) argv.push_back(args[i].data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The folder changes in the child alone; this process keeps its own.
  if (cwd) posix_spawn_file_actions_addchdir_np(&actions, cwd->c_str());
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (rc != 0) {
    *error = rc == ENOENT ? ERROR_FILE_NOT_FOUND : rc == EACCES ? ERROR_ACCESS_DENIED : ERROR_BAD_EXE_FORMAT;
    return std::nullopt;
  }
  return pid;
}

}  // namespace

LPSTR GetCommandLineA() {
  // Built once, on the first call; being static, the string keeps the returned pointer valid for
  // later use.
  static const std::string line = [] {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(in, arg, '\0')) args.push_back(arg);
    return layer::JoinCommandLine(args);
  }();
  return const_cast<LPSTR>(line.c_str());
}

UINT WinExec(LPCSTR lpCmdLine, UINT /*uCmdShow*/) {
  if (!lpCmdLine) return 0;
  DWORD error = 0;
  auto pid = Start(layer::SplitCommandLine(lpCmdLine), nullptr, &error);
  if (!pid) {
    SetLastError(error);
    // WinExec reports failure by a value below 32. ERROR_BAD_EXE_FORMAT is 193 and would pass for
    // success, so it becomes ERROR_BAD_FORMAT, 11.
    return error == ERROR_BAD_EXE_FORMAT ? static_cast<UINT>(ERROR_BAD_FORMAT) : static_cast<UINT>(error);
  }
  if (*pid > 0) ReapInBackground(*pid);
  return 33;
}

BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                    DWORD, LPVOID, LPCSTR lpCurrentDirectory, LPSTARTUPINFOA,
                    LPPROCESS_INFORMATION lpProcessInformation) {
  if (!lpApplicationName && !lpCommandLine) return FailWith(ERROR_INVALID_PARAMETER);
  std::vector<std::string> args = layer::SplitCommandLine(lpCommandLine ? lpCommandLine : "");
  // The application name decides which program runs and replaces the first word of the command
  // line; the remaining arguments stay.
  if (lpApplicationName) {
    if (args.empty())
      args.emplace_back(lpApplicationName);
    else
      args[0] = lpApplicationName;
  }
  DWORD error = 0;
  auto pid = Start(std::move(args), lpCurrentDirectory, &error);
  if (!pid) return FailWith(error);
  auto process = std::make_shared<ProcessObject>(*pid);
  // A caller that passes no structure gets no handles; the ProcessObject then dies on return and
  // leaves the child to background reaping.
  if (lpProcessInformation) {
    lpProcessInformation->hProcess = layer::AddHandle(process);
    lpProcessInformation->hThread = layer::AddHandle(std::make_shared<ChildThreadObject>());
    lpProcessInformation->dwProcessId = static_cast<DWORD>(*pid);
    // On Linux a process's main thread has the process's own id.
    lpProcessInformation->dwThreadId = static_cast<DWORD>(*pid);
  }
  return TRUE;
}

// A running child reports STILL_ACTIVE, 259. No ended child can be mistaken for it, as an exit
// status is at most 255.
BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
  auto process = layer::FindHandleAs<ProcessObject>(hProcess);
  if (!process || !lpExitCode) return FailWith(ERROR_INVALID_HANDLE);
  if (process->pid() == 0) {
    *lpExitCode = 0;
    return TRUE;
  }
  *lpExitCode = process->ExitCode().value_or(STILL_ACTIVE);
  return TRUE;
}

BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode) {
  // _Exit ends this process at once, running no destructors or atexit handlers.
  if (hProcess == GetCurrentProcess()) std::_Exit(static_cast<int>(uExitCode));
  auto process = layer::FindHandleAs<ProcessObject>(hProcess);
  if (!process) return FailWith(ERROR_INVALID_HANDLE);
  if (process->pid() > 0 && ::kill(process->pid(), SIGKILL) != 0) return FailWith(ERROR_ACCESS_DENIED);
  return TRUE;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }
