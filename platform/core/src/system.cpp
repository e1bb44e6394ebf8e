/*
 * Answers a set of small Windows system calls from the Linux process: folders, the program's own
 * module, clock, version, debug output and the case rules of code page 1252. Failures go through a
 * per-thread error code that SetLastError stores and GetLastError reads; a successful call does
 * not clear it, so it has meaning only after a failure. Paths are translated by layer::HostPath on
 * the way in and layer::WindowsPath on the way out.
 */
#include "win/system.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "core/strings.h"
#include "layer/automation.h"
#include "layer/paths.h"
#include "layer/threads.h"

namespace fs = std::filesystem;

namespace {
// One per thread, so a failing call on one thread cannot overwrite the code another is about to
// read.
thread_local DWORD lastError = 0;
}

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD dwErrCode) { lastError = dwErrCode; }

UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) {
  layer::Root();  // the Windows folder exists once the root does
  return layer::CopyOrNeeded("C:\\WINDOWS", lpBuffer, uSize);
}

UINT GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize) {
  layer::Root();
  return layer::CopyOrNeeded("C:\\WINDOWS\\SYSTEM", lpBuffer, uSize);
}

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  if (ec) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  const DWORD n = layer::CopyOrNeeded(layer::WindowsPath(cwd), lpBuffer, nBufferLength);
  return n;
}

BOOL SetCurrentDirectoryA(LPCSTR lpPathName) {
  // A null path takes the same route as one without a host equivalent: ERROR_PATH_NOT_FOUND.
  // ERROR_DIRECTORY is kept for a path that exists but is no folder.
  auto host = lpPathName ? layer::HostPath(lpPathName) : std::nullopt;
  std::error_code ec;
  if (!host || !fs::is_directory(*host, ec)) {
    SetLastError(host && fs::exists(*host, ec) ? ERROR_DIRECTORY : ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  fs::current_path(*host, ec);
  if (ec) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

namespace {
// The instance handle of the program itself: any non-null value that no other call hands out.
const HMODULE selfModule = reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x400000));
}  // namespace

HMODULE GetModuleHandleA(LPCSTR lpModuleName) {
  // Any name fails, the program's own included; only null yields a handle.
  if (lpModuleName) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return selfModule;
}

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  if (hModule && hModule != selfModule) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  const std::string path = layer::WindowsPath(exe);
  const auto n = static_cast<DWORD>(layer::CopyTruncated(path, lpFilename, nSize));
  // A count below the full length means the path was cut; the count is still returned, with the
  // error set beside it.
  if (n < path.size()) SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return n;
}

DWORD GetTickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  // Differences survive the wrap in unsigned arithmetic: from 4294967290 to 4 is 10 ms.
  return static_cast<DWORD>(static_cast<std::uint64_t>(ms));  // wraps at 2^32 as on Windows
}

void Sleep(DWORD dwMilliseconds) { layer::LayerSleep(dwMilliseconds); }

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
  // The caller fills in the size field beforehand; a larger structure is accepted, but only the
  // OSVERSIONINFOA part is written.
  if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  DWORD platform = VER_PLATFORM_WIN32_NT;
  // The variable changes the reported platform: "1" gives build 950, while an unset or unknown
  // value leaves NT with build 1381.
  if (auto value = layer::automation::Var("SAVERS_PLATFORM")) {
    if (*value == "0") platform = VER_PLATFORM_WIN32s;
    if (*value == "1") platform = VER_PLATFORM_WIN32_WINDOWS;
  }
  info->dwMajorVersion = 4;
  info->dwMinorVersion = 0;
  info->dwBuildNumber = platform == VER_PLATFORM_WIN32_WINDOWS ? 950 : 1381;
  info->dwPlatformId = platform;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  return TRUE;
}

void OutputDebugStringA(LPCSTR lpOutputString) {
  if (!lpOutputString) return;
  std::fputs(lpOutputString, stderr);
  const std::size_t n = std::strlen(lpOutputString);
  if (n == 0 || lpOutputString[n - 1] != '\n') std::fputc('\n', stderr);
}

namespace {

// The case pairs of code page 1252.
unsigned char UpperOf(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  // Without the exception ÷ (0xF7) would turn into × (0xD7).
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);  // à..þ but ÷
  switch (c) {
    case 0x9A: return 0x8A;  // š
    case 0x9C: return 0x8C;  // œ
    case 0x9E: return 0x8E;  // ž
    // Subtracting 32 would give 0xDF, which is ß, so ÿ needs its own entry.
    case 0xFF: return 0x9F;  // ÿ
    default: return c;
  }
}

unsigned char LowerOf(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);  // À..Þ but ×
  switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
  }
}

}  // namespace

// Compares the lower-case forms, so that the ASCII order stays that of case-folded paths.
int lstrcmpiA(LPCSTR a, LPCSTR b) {
  // Null compares as an empty string. Unsigned bytes place the characters from 0x80 up after
  // ASCII. With lower-case forms "A_" sorts before "AB", since '_' (0x5F) is below 'b' (0x62);
  // upper-case forms would reverse that.
  const auto* x = reinterpret_cast<const unsigned char*>(a ? a : "");
  const auto* y = reinterpret_cast<const unsigned char*>(b ? b : "");
  for (;; ++x, ++y) {
    const unsigned char p = LowerOf(*x);
    const unsigned char q = LowerOf(*y);
    if (p != q) return p < q ? -1 : 1;
    if (p == 0) return 0;
  }
}

LPSTR CharUpperA(LPSTR lpsz) {
  const auto value = reinterpret_cast<ULONG_PTR>(lpsz);
  // A value without high bits is a single character, not an address: 0x61 comes back as 0x41, and
  // null as null. Anything else is a string changed in place, so it must be writable.
  if ((value >> 16) == 0) {
    return reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(UpperOf(static_cast<unsigned char>(value))));
  }
  for (char* c = lpsz; *c != '\0'; ++c) *c = static_cast<char>(UpperOf(static_cast<unsigned char>(*c)));
  return lpsz;
}
