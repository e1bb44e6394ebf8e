#include "win/memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "win/system.h"

namespace {

struct Block {
  void* data = nullptr;
  SIZE_T size = 0;
  bool moveable = false;
  int locks = 0;
};

// Every live block by its handle; a handle not in the table is refused, never dereferenced.
struct Table {
  std::mutex mutex;
  std::unordered_map<ULONG_PTR, Block> blocks;
  ULONG_PTR nextMoveable = 0x10004;  // 4 past a multiple of 16: never an address malloc returns
};

Table& TheTable() {
  static Table table;
  return table;
}

ULONG_PTR Key(HGLOBAL handle) { return reinterpret_cast<ULONG_PTR>(handle); }

}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  // A 32-bit program never has more than 2 GB; larger requests fail as they would there.
  if (dwBytes > 0x7FFFFFFF) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // One byte at least, so that every block has an address of its own.
  void* data = (uFlags & GMEM_ZEROINIT) ? std::calloc(dwBytes ? dwBytes : 1, 1) : std::malloc(dwBytes ? dwBytes : 1);
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  const bool moveable = uFlags & GMEM_MOVEABLE;
  ULONG_PTR key = reinterpret_cast<ULONG_PTR>(data);
  if (moveable) {
    key = table.nextMoveable;
    table.nextMoveable += 16;
  }
  table.blocks.emplace(key, Block{data, dwBytes, moveable, 0});
  return reinterpret_cast<HGLOBAL>(key);
}

LPVOID GlobalLock(HGLOBAL hMem) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  auto it = table.blocks.find(Key(hMem));
  if (it == table.blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (it->second.moveable) ++it->second.locks;
  return it->second.data;
}

BOOL GlobalUnlock(HGLOBAL hMem) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  auto it = table.blocks.find(Key(hMem));
  if (it == table.blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Block& block = it->second;
  if (block.locks > 0) --block.locks;
  if (block.locks > 0) return TRUE;
  SetLastError(NO_ERROR);
  return FALSE;
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
  void* data = nullptr;
  {
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto it = table.blocks.find(Key(hMem));
    if (it == table.blocks.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return hMem;
    }
    data = it->second.data;
    table.blocks.erase(it);
  }
  std::free(data);
  return nullptr;
}

SIZE_T GlobalSize(HGLOBAL hMem) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  auto it = table.blocks.find(Key(hMem));
  if (it == table.blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return it->second.size;
}

SIZE_T GlobalCompact(DWORD) {
  // The 32-bit programs compare this against their needs; report the whole 2 GB user space.
  return 0x7FFFFFFF;
}
