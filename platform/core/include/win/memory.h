#pragma once
// Global memory blocks, for the modules that allocate that way. A fixed block's handle is its
// address; a moveable block's handle is a handle, locked to get the address (blocks never
// move here, but the lock count is kept as Windows keeps it).

#include "win/types.h"

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// Null when the block cannot be had (ERROR_NOT_ENOUGH_MEMORY). A size of 0 gives a valid
// empty block.
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
LPVOID GlobalLock(HGLOBAL hMem);
// TRUE while the block stays locked; FALSE with NO_ERROR once it is unlocked.
BOOL GlobalUnlock(HGLOBAL hMem);
// Null on success, the handle on failure.
HGLOBAL GlobalFree(HGLOBAL hMem);
SIZE_T GlobalSize(HGLOBAL hMem);
// The largest block that could be allocated (memory is not compacted here).
SIZE_T GlobalCompact(DWORD dwMinFree);
