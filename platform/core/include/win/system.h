#pragma once
// Folders, time, version and debug output.

#include "win/types.h"

DWORD GetLastError();
void SetLastError(DWORD dwErrCode);

// "C:\WINDOWS" and "C:\WINDOWS\SYSTEM"; both return the length without the terminating zero,
// or the size needed when the buffer is too small.
UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize);
UINT GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize);
DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
BOOL SetCurrentDirectoryA(LPCSTR lpPathName);
// The running program as a Windows path ("Z:\home\...\Oruma.SCR"); hModule must be null or the
// program's own instance.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
HMODULE GetModuleHandleA(LPCSTR lpModuleName);

// Milliseconds since the machine started, wrapping at 2^32.
DWORD GetTickCount();
void Sleep(DWORD dwMilliseconds);

inline constexpr DWORD VER_PLATFORM_WIN32s = 0;
inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
using LPOSVERSIONINFOA = OSVERSIONINFOA*;
// The platform id comes from SAVERS_PLATFORM (1 or 2, default 2): 4.0 build 950 for 1,
// 4.0 build 1381 for 2.
BOOL GetVersionExA(LPOSVERSIONINFOA lpVersionInformation);

// Written to standard error.
void OutputDebugStringA(LPCSTR lpOutputString);

// Letter case of the Windows code page (1252): ASCII, the Latin-1 letters and Š, Œ, Ž, Ÿ.
// String comparison without regard to letter case, as Windows compares names and paths.
int lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2);
// Upper-cases the string in place and returns it; a pointer whose upper bits are zero holds
// one character in its low byte instead, and the upper-cased character comes back the same way.
LPSTR CharUpperA(LPSTR lpsz);
