#pragma once
// Named shared memory: file mappings backed by the paging file.
//
// A named mapping lives while any process holds a handle or a view of it; when the last holder
// lets go it is gone, and the next creator gets a fresh zeroed block. A block left behind by a
// process that died is recognised (it has no live holder) and handed out fresh, never taken for
// a live partner. Only the current user can open a block. Names are case-sensitive; the prefixes
// "Local\" and "Global\" are accepted and ignored. Names are kept apart per root folder, as
// every program of one root is one machine.
//
// Mapping handles are closed with CloseHandle (win/files.h).

#include "win/types.h"

inline constexpr DWORD PAGE_NOACCESS = 0x01;
inline constexpr DWORD PAGE_READONLY = 0x02;
inline constexpr DWORD PAGE_READWRITE = 0x04;
inline constexpr DWORD PAGE_WRITECOPY = 0x08;
inline constexpr DWORD SEC_COMMIT = 0x08000000;

inline constexpr DWORD FILE_MAP_COPY = 0x0001;
inline constexpr DWORD FILE_MAP_WRITE = 0x0002;
inline constexpr DWORD FILE_MAP_READ = 0x0004;
inline constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001F;

inline constexpr DWORD ERROR_INVALID_ADDRESS = 487;
inline constexpr DWORD ERROR_MAPPED_ALIGNMENT = 1132;

// Only hFile = INVALID_HANDLE_VALUE (paging-file backed) is supported; anything else fails
// with ERROR_NOT_SUPPORTED. When the name existed already, the existing block is returned and
// GetLastError() is ERROR_ALREADY_EXISTS; otherwise it is NO_ERROR.
HANDLE CreateFileMappingA(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes, DWORD flProtect,
                          DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCSTR lpName);
// Null with ERROR_FILE_NOT_FOUND when no live block of that name exists.
HANDLE OpenFileMappingA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
// The offset must be a multiple of 65536, as on Windows; 0 bytes maps the rest of the block.
LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh, DWORD dwFileOffsetLow,
                     SIZE_T dwNumberOfBytesToMap);
BOOL UnmapViewOfFile(LPCVOID lpBaseAddress);
