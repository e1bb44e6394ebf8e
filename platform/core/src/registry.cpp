// The registry calls: argument checks and buffer rules on top of the store, and the table
// of open key handles. One lock serialises the store and the table.

#include "win/registry.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "layer/paths.h"
#include "layer/registry_testing.h"
#include "layer/registry_transaction.h"
#include "layer/registry_tree.h"
#include "layer/threads.h"
#include "registry_store.h"

namespace {

using layer::registry::KeyId;
using layer::registry::Store;

constexpr std::chrono::milliseconds kDefaultBusyTimeout{5000};

// An open key: its id and where its last enumeration steps stopped.
struct OpenKey {
  KeyId id = 0;
  layer::registry::EnumCursor subkeys;
  layer::registry::EnumCursor values;
};

// Open keys by handle value. Handle values are never reused within a process, so a closed
// handle stays invalid; a handle is only ever looked up, never dereferenced.
class HandleTable {
 public:
  HandleTable() { AddRoots(); }
  HKEY Add(KeyId key) {
    ULONG_PTR value = next_;
    next_ += 4;
    keys_.emplace(value, OpenKey{key, {}, {}});
    return reinterpret_cast<HKEY>(value);
  }
  OpenKey* Find(HKEY handle) {
    auto it = keys_.find(reinterpret_cast<ULONG_PTR>(handle));
    return it == keys_.end() ? nullptr : &it->second;
  }
  static bool IsPredefined(HKEY handle) {
    return handle == HKEY_CLASSES_ROOT || handle == HKEY_CURRENT_USER || handle == HKEY_LOCAL_MACHINE;
  }
  bool Remove(HKEY handle) { return !IsPredefined(handle) && keys_.erase(reinterpret_cast<ULONG_PTR>(handle)) != 0; }
  void Clear() {
    keys_.clear();
    AddRoots();
  }

 private:
  void AddRoots() {
    keys_[reinterpret_cast<ULONG_PTR>(HKEY_CLASSES_ROOT)].id = layer::registry::kClassesRootId;
    keys_[reinterpret_cast<ULONG_PTR>(HKEY_CURRENT_USER)].id = layer::registry::kCurrentUserId;
    keys_[reinterpret_cast<ULONG_PTR>(HKEY_LOCAL_MACHINE)].id = layer::registry::kLocalMachineId;
  }
  // Starts well away from null and from small integers a program might pass by mistake.
  ULONG_PTR next_ = 0x10000;
  std::unordered_map<ULONG_PTR, OpenKey> keys_;
};

// Recursive, so that a transaction holds it across the calls made inside it.
struct Registry {
  std::recursive_mutex mutex;
  std::unique_ptr<Store> store;
  HandleTable handles;
  std::chrono::milliseconds busyTimeout = kDefaultBusyTimeout;
  // The transaction the holder of `mutex` runs, if any: one inside it joins it.
  int transactionDepth = 0;
  bool transactionWrites = false;

  Store& Get() {
    if (!store) store = std::make_unique<Store>(layer::Root() / "registry.db", busyTimeout);
    return *store;
  }
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// Splits a subkey path at backslashes. Null and empty give no components; a trailing
// backslash is allowed, empty components inside and names over 255 characters are not.
std::optional<std::vector<std::string>> SplitPath(LPCSTR subKey) {
  std::vector<std::string> parts;
  if (!subKey) return parts;
  std::string_view rest(subKey);
  if (!rest.empty() && rest.back() == '\\') rest.remove_suffix(1);
  if (rest.empty()) return parts;
  while (true) {
    auto cut = rest.find('\\');
    std::string_view part = rest.substr(0, cut);
    if (part.empty() || part.size() > layer::registry::kMaxKeyNameLength) return std::nullopt;
    parts.emplace_back(part);
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  return parts;
}

std::string_view ValueName(LPCSTR name) { return name ? std::string_view(name) : std::string_view(); }

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

constexpr LONG Err(DWORD code) { return static_cast<LONG>(code); }

// Runs `body(registry, openKey)` under the lock with the open key behind `handle`.
template <typename Body>
LONG WithOpenKey(HKEY handle, Body&& body) {
  layer::SafePoint();
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  layer::NoSafePoint inside;
  OpenKey* key = registry.handles.Find(handle);
  if (!key) return Err(ERROR_INVALID_HANDLE);
  return body(registry, *key);
}

// Runs `body(registry, key)` under the lock with the key behind `handle`.
template <typename Body>
LONG WithKey(HKEY handle, Body&& body) {
  return WithOpenKey(handle, [&](Registry& registry, OpenKey& key) { return body(registry, key.id); });
}

LONG OpenOrCreate(HKEY hKey, LPCSTR lpSubKey, bool create, PHKEY phkResult, LPDWORD lpdwDisposition) {
  if (!phkResult) return Err(ERROR_INVALID_PARAMETER);
  auto path = SplitPath(lpSubKey);
  if (!path) return Err(ERROR_INVALID_PARAMETER);
  return WithKey(hKey, [&](Registry& registry, KeyId parent) -> LONG {
    KeyId key = 0;
    bool created = false;
    LONG rc =
        create ? registry.Get().CreateKey(parent, *path, &key, &created) : registry.Get().OpenKey(parent, *path, &key);
    if (rc != ERROR_SUCCESS) return rc;
    *phkResult = registry.handles.Add(key);
    if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
  });
}

// Copies a name into a caller's character buffer of *size characters (zero included) and
// stores the length without the zero; ERROR_MORE_DATA leaves buffer and size alone.
LONG CopyName(const std::string& name, LPSTR buffer, LPDWORD size) {
  if (!buffer || !size) return Err(ERROR_INVALID_PARAMETER);
  if (name.size() + 1 > *size) return Err(ERROR_MORE_DATA);
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// Copies value data into a caller's buffer of *size bytes; a string gets its zero added
// when it was stored without one and there is room.
LONG CopyData(const layer::registry::Value& value, LPBYTE buffer, LPDWORD size) {
  auto stored = static_cast<DWORD>(value.data.size());
  if (buffer) {
    if (!size) return Err(ERROR_INVALID_PARAMETER);
    if (*size < stored) {
      *size = stored;
      return Err(ERROR_MORE_DATA);
    }
    std::copy(value.data.begin(), value.data.end(), buffer);
    if (IsStringType(value.type) && *size > stored && (stored == 0 || value.data.back() != 0)) buffer[stored] = 0;
  }
  if (size) *size = stored;
  return ERROR_SUCCESS;
}

}  // namespace

namespace layer {

void ResetRegistryForTesting() {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.store.reset();
  registry.handles.Clear();
  registry.busyTimeout = kDefaultBusyTimeout;
}

namespace {

LONG InTransaction(bool write, const std::function<LONG()>& body) {
  layer::SafePoint();
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  layer::NoSafePoint inside;  // the calls of the transaction never stop while it holds the lock
  // Inside another one (a writer of several sets calling a writer of one): part of it, which
  // commits or rolls back the whole. Writes cannot join a read snapshot.
  if (registry.transactionDepth > 0) {
    if (write && !registry.transactionWrites) return Err(ERROR_INVALID_FUNCTION);
    return body();
  }
  if (LONG rc = registry.Get().BeginTransaction(write); rc != ERROR_SUCCESS) return rc;
  struct Depth {
    Registry& r;
    Depth(Registry& registry, bool writes) : r(registry) {
      ++r.transactionDepth;
      r.transactionWrites = writes;
    }
    ~Depth() { --r.transactionDepth; }
  } depth(registry, write);
  LONG result = Err(ERROR_INVALID_FUNCTION);
  try {
    result = body();
  } catch (...) {
    if (registry.store) registry.store->EndTransaction(false);
    throw;
  }
  // A reset inside (tests only) has closed the database and so rolled back already.
  if (!registry.store) return result;
  LONG ended = registry.store->EndTransaction(write && result == ERROR_SUCCESS);
  return result == ERROR_SUCCESS ? ended : result;
}

}  // namespace

LONG RunRegistryTransaction(const std::function<LONG()>& body) { return InTransaction(true, body); }

LONG ReadRegistrySnapshot(const std::function<LONG()>& body) { return InTransaction(false, body); }

LONG WalkRegistryTree(HKEY key, LPCSTR subKey, RegistryTreeVisitor& visitor) {
  auto path = SplitPath(subKey);
  if (!path) return Err(ERROR_INVALID_PARAMETER);
  return WithKey(key, [&](Registry& registry, KeyId id) { return registry.Get().WalkTree(id, *path, visitor); });
}

void SetRegistryBusyTimeoutForTesting(std::chrono::milliseconds timeout) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.busyTimeout = timeout;
  if (registry.store) registry.store->SetBusyTimeout(timeout);
}

}  // namespace layer

LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD /*Reserved*/, LPSTR /*lpClass*/, DWORD /*dwOptions*/,
                     REGSAM /*samDesired*/, LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, PHKEY phkResult,
                     LPDWORD lpdwDisposition) {
  if (!lpSubKey) return Err(ERROR_INVALID_PARAMETER);
  return OpenOrCreate(hKey, lpSubKey, true, phkResult, lpdwDisposition);
}

// A null or empty subkey gives back hKey itself.
LONG RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  if (!phkResult) return Err(ERROR_INVALID_PARAMETER);
  if (!lpSubKey || !*lpSubKey) {
    LONG rc = WithKey(hKey, [](Registry&, KeyId) { return ERROR_SUCCESS; });
    if (rc == ERROR_SUCCESS) *phkResult = hKey;
    return rc;
  }
  return OpenOrCreate(hKey, lpSubKey, true, phkResult, nullptr);
}

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD /*ulOptions*/, REGSAM /*samDesired*/, PHKEY phkResult) {
  return OpenOrCreate(hKey, lpSubKey, false, phkResult, nullptr);
}

LONG RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  if (!phkResult) return Err(ERROR_INVALID_PARAMETER);
  if (!lpSubKey || !*lpSubKey) {
    LONG rc = WithKey(hKey, [](Registry&, KeyId) { return ERROR_SUCCESS; });
    if (rc == ERROR_SUCCESS) *phkResult = hKey;
    return rc;
  }
  return OpenOrCreate(hKey, lpSubKey, false, phkResult, nullptr);
}

LONG RegCloseKey(HKEY hKey) {
  if (HandleTable::IsPredefined(hKey)) return ERROR_SUCCESS;
  layer::SafePoint();
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  return registry.handles.Remove(hKey) ? ERROR_SUCCESS : Err(ERROR_INVALID_HANDLE);
}

// Non-string values are read only into a buffer of exactly their size: a larger buffer
// fails with ERROR_INVALID_DATA and stays untouched, as the programs rely on.
LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD /*lpReserved*/, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData) {
  if (lpData && !lpcbData) return Err(ERROR_INVALID_PARAMETER);
  return WithKey(hKey, [&](Registry& registry, KeyId key) -> LONG {
    layer::registry::Value value;
    if (LONG rc = registry.Get().QueryValue(key, ValueName(lpValueName), &value); rc != ERROR_SUCCESS) return rc;
    if (lpType) *lpType = value.type;
    if (lpData && !IsStringType(value.type) && *lpcbData > value.data.size()) {
      *lpcbData = static_cast<DWORD>(value.data.size());
      return Err(ERROR_INVALID_DATA);
    }
    return CopyData(value, lpData, lpcbData);
  });
}

LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD /*Reserved*/, DWORD dwType, const BYTE* lpData, DWORD cbData) {
  if (!lpData && cbData != 0) return Err(ERROR_INVALID_PARAMETER);
  std::string_view name = ValueName(lpValueName);
  if (name.size() > layer::registry::kMaxValueNameLength) return Err(ERROR_INVALID_PARAMETER);
  std::span<const BYTE> data(lpData, lpData ? cbData : 0);
  return WithKey(hKey, [&](Registry& registry, KeyId key) { return registry.Get().SetValue(key, name, dwType, data); });
}

LONG RegSetValueA(HKEY hKey, LPCSTR lpSubKey, DWORD dwType, LPCSTR lpData, DWORD /*cbData*/) {
  if (dwType != REG_SZ || !lpData) return Err(ERROR_INVALID_PARAMETER);
  auto path = SplitPath(lpSubKey);
  if (!path) return Err(ERROR_INVALID_PARAMETER);
  std::span<const BYTE> data(reinterpret_cast<const BYTE*>(lpData), std::strlen(lpData) + 1);
  return WithKey(hKey, [&](Registry& registry, KeyId key) {
    return registry.Get().SetValueInSubkey(key, *path, {}, REG_SZ, data);
  });
}

LONG RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD /*lpReserved*/, LPSTR lpClass,
                   LPDWORD lpcchClass, FILETIME* lpftLastWriteTime) {
  if (!lpName || !lpcchName) return Err(ERROR_INVALID_PARAMETER);
  return WithOpenKey(hKey, [&](Registry& registry, OpenKey& key) -> LONG {
    std::string name;
    if (LONG rc = registry.Get().EnumKey(key.id, dwIndex, &name, &key.subkeys); rc != ERROR_SUCCESS) return rc;
    if (LONG rc = CopyName(name, lpName, lpcchName); rc != ERROR_SUCCESS) return rc;
    if (lpClass && lpcchClass && *lpcchClass > 0) *lpClass = '\0';
    if (lpcchClass) *lpcchClass = 0;
    if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
  });
}

LONG RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName) {
  return RegEnumKeyExA(hKey, dwIndex, lpName, &cchName, nullptr, nullptr, nullptr, nullptr);
}

LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD /*lpReserved*/,
                   LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (!lpValueName || !lpcchValueName || (lpData && !lpcbData)) return Err(ERROR_INVALID_PARAMETER);
  return WithOpenKey(hKey, [&](Registry& registry, OpenKey& key) -> LONG {
    layer::registry::Value value;
    if (LONG rc = registry.Get().EnumValue(key.id, dwIndex, &value, &key.values); rc != ERROR_SUCCESS) return rc;
    if (LONG rc = CopyName(value.name, lpValueName, lpcchValueName); rc != ERROR_SUCCESS) return rc;
    if (lpType) *lpType = value.type;
    return CopyData(value, lpData, lpcbData);
  });
}

LONG RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD /*lpReserved*/, LPDWORD lpcSubKeys,
                      LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                      LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor, FILETIME* lpftLastWriteTime) {
  return WithKey(hKey, [&](Registry& registry, KeyId key) -> LONG {
    layer::registry::KeyInfo info;
    if (LONG rc = registry.Get().QueryInfo(key, &info); rc != ERROR_SUCCESS) return rc;
    if (lpClass && lpcchClass && *lpcchClass > 0) *lpClass = '\0';
    if (lpcchClass) *lpcchClass = 0;
    if (lpcSubKeys) *lpcSubKeys = info.subkeys;
    if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = info.maxSubkeyLength;
    if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
    if (lpcValues) *lpcValues = info.values;
    if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = info.maxValueNameLength;
    if (lpcbMaxValueLen) *lpcbMaxValueLen = info.maxValueLength;
    if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
  if (!lpSubKey) return Err(ERROR_INVALID_PARAMETER);
  auto path = SplitPath(lpSubKey);
  if (!path) return Err(ERROR_INVALID_PARAMETER);
  return WithKey(hKey, [&](Registry& registry, KeyId key) { return registry.Get().DeleteKey(key, *path); });
}

LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
  return WithKey(
      hKey, [&](Registry& registry, KeyId key) { return registry.Get().DeleteValue(key, ValueName(lpValueName)); });
}

LONG RegDeleteTreeA(HKEY hKey, LPCSTR lpSubKey) {
  auto path = SplitPath(lpSubKey);
  if (!path) return Err(ERROR_INVALID_PARAMETER);
  return WithKey(hKey, [&](Registry& registry, KeyId key) { return registry.Get().DeleteTree(key, *path); });
}
