// Registry transactions on Windows, through the kernel's transaction manager: the keys a
// program reaches from a root key inside RunRegistryTransaction are opened in the transaction,
// which commits when the body returns ERROR_SUCCESS and is rolled back otherwise (or when the
// process dies first). Where the system offers no working transactions (Wine has the calls but
// not the transactions), the body runs as it is.

#define SAVERS_WIN32_BACKEND
#include "win/registry.h"

#include <map>

#include "layer/registry_transaction.h"
// After windows.h, which it needs.
#include <ktmw32.h>

namespace {

struct Transaction {
  HANDLE handle = INVALID_HANDLE_VALUE;
  int depth = 0;
  std::map<HKEY, HKEY> roots;  // a root key, opened in the transaction
};

thread_local Transaction current;

bool IsRoot(HKEY key) {
  return key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT || key == HKEY_USERS;
}

// The key to work under: a root key's transacted twin inside a transaction, else `key` itself.
HKEY Under(HKEY key) {
  if (current.handle == INVALID_HANDLE_VALUE || !IsRoot(key)) return key;
  auto& root = current.roots[key];
  if (root == nullptr &&
      RegOpenKeyTransactedA(key, nullptr, 0, KEY_ALL_ACCESS, &root, current.handle, nullptr) != ERROR_SUCCESS)
    root = key;
  return root;
}

void EndTransaction(bool commit) {
  for (auto& [root, opened] : current.roots)
    if (opened != root) RegCloseKey(opened);
  current.roots.clear();
  if (commit)
    CommitTransaction(current.handle);
  else
    RollbackTransaction(current.handle);
  CloseHandle(current.handle);
  current.handle = INVALID_HANDLE_VALUE;
}

// Whether a key made in a transaction that is rolled back is really gone: some systems (Wine)
// offer the calls without the transactions behind them.
bool TransactionsWork() {
  const char probe[] = "Software\\savers-transaction-probe";
  HANDLE transaction = CreateTransaction(nullptr, nullptr, 0, 0, 0, 0, nullptr);
  if (transaction == INVALID_HANDLE_VALUE) return false;
  HKEY key = nullptr;
  const bool made = RegCreateKeyTransactedA(HKEY_CURRENT_USER, probe, 0, nullptr, REG_OPTION_VOLATILE, KEY_WRITE,
                                            nullptr, &key, nullptr, transaction, nullptr) == ERROR_SUCCESS;
  if (made) RegCloseKey(key);
  RollbackTransaction(transaction);
  CloseHandle(transaction);
  HKEY left = nullptr;
  const bool stayed = RegOpenKeyExA(HKEY_CURRENT_USER, probe, 0, KEY_READ, &left) == ERROR_SUCCESS;
  if (stayed) {
    RegCloseKey(left);
    RegDeleteKeyA(HKEY_CURRENT_USER, probe);
  }
  return made && !stayed;
}

}  // namespace

LONG SaversRegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR className, DWORD options, REGSAM access,
                           const SECURITY_ATTRIBUTES* security, PHKEY result, LPDWORD disposition) {
  return RegCreateKeyExA(Under(key), subKey, reserved, className, options, access,
                         const_cast<SECURITY_ATTRIBUTES*>(security), result, disposition);
}

LONG SaversRegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result) {
  return RegOpenKeyExA(Under(key), subKey, options, access, result);
}

LONG SaversRegDeleteKeyA(HKEY key, LPCSTR subKey) { return RegDeleteKeyA(Under(key), subKey); }

LONG SaversRegDeleteTreeA(HKEY key, LPCSTR subKey) { return RegDeleteTreeA(Under(key), subKey); }

namespace layer {

LONG RunRegistryTransaction(const std::function<LONG()>& body) {
  // Inside another transaction, the body is part of that one.
  if (current.depth > 0) return body();
  static const bool working = TransactionsWork();
  current.handle = working ? CreateTransaction(nullptr, nullptr, 0, 0, 0, 0, nullptr) : INVALID_HANDLE_VALUE;
  ++current.depth;
  const LONG result = body();
  --current.depth;
  if (current.handle != INVALID_HANDLE_VALUE) EndTransaction(result == ERROR_SUCCESS);
  return result;
}

LONG ReadRegistrySnapshot(const std::function<LONG()>& body) { return body(); }

}  // namespace layer
