// The Windows calls that find the programs' registered resources.

#include "layer/resources.h"

#include <string>

#include "core/strings.h"
#include "resource_store.h"
#include "win/resource.h"

using namespace layer::resources;

// Resource handles are addresses of entries in the one store: finding yields an address, loading
// checks it and returns it unchanged, and locking or sizing looks it up again. The module argument
// is ignored throughout.
HRSRC FindResourceA(HMODULE, LPCSTR lpName, LPCSTR lpType) {
  if (lpName == nullptr || lpType == nullptr) return nullptr;
  return static_cast<HRSRC>(const_cast<void*>(FindEntryHandle(Name::FromWin(lpType), Name::FromWin(lpName))));
}

HGLOBAL LoadResource(HMODULE, HRSRC hResInfo) {
  return EntryData(hResInfo) ? reinterpret_cast<HGLOBAL>(hResInfo) : nullptr;
}

LPVOID LockResource(HGLOBAL hResData) {
  const auto data = EntryData(hResData);
  return data ? const_cast<std::uint8_t*>(data->data()) : nullptr;
}

// Nothing is released: entries stay allocated, so pointers from LockResource remain usable after
// this call.
BOOL FreeResource(HGLOBAL) { return FALSE; }

DWORD SizeofResource(HMODULE, HRSRC hResInfo) {
  const auto data = EntryData(hResInfo);
  // An unknown handle and an empty entry both give 0.
  return data ? static_cast<DWORD>(data->size()) : 0;
}
int LoadStringA(HINSTANCE, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  if (lpBuffer == nullptr || cchBufferMax <= 0) return 0;
  std::string text;
  if (!FindString(uID, &text)) {
    // A caller that ignores the 0 still finds a terminated string.
    lpBuffer[0] = '\0';
    return 0;
  }
  return static_cast<int>(layer::CopyTruncated(text, lpBuffer, static_cast<size_t>(cchBufferMax)));
}
