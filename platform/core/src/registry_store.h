#pragma once
// The registry database: one SQLite connection to <root>/registry.db with the key tree and
// the values. Every call is one transaction (or a savepoint inside an explicit one) (writes take the write lock at
// once, so two processes never interleave half a write) and returns a Windows error code. Not thread safe by itself:
// the registry calls serialise access.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "layer/registry_tree.h"
#include "win/types.h"

struct sqlite3;
struct sqlite3_stmt;

namespace layer::registry {

using KeyId = std::int64_t;

// The fixed ids of the root keys.
inline constexpr KeyId kClassesRootId = 1;
inline constexpr KeyId kCurrentUserId = 2;
inline constexpr KeyId kLocalMachineId = 3;

// Longest key name and value name Windows accepts, in characters.
inline constexpr std::size_t kMaxKeyNameLength = 255;
inline constexpr std::size_t kMaxValueNameLength = 16383;

struct Value {
  std::string name;
  DWORD type = 0;
  std::vector<BYTE> data;
};

// What the last enumeration steps of one open key read: the items from index `first` on,
// fetched together, so that asking for the next index is served from here or continues
// from the last item instead of counting from the first. Kept per open key; any write to the
// database since makes it stale.
struct EnumCursor {
  bool valid = false;
  DWORD first = 0;
  std::vector<Value> values;       // for values
  std::vector<std::string> names;  // for subkeys
  std::int64_t lastId = 0;         // values: the id of the last one fetched
  std::string lastFold;            // subkeys: the folded name of the last one fetched
  std::int64_t stamp = 0;
  std::int64_t ownChanges = 0;
};

struct KeyInfo {
  DWORD subkeys = 0;
  DWORD maxSubkeyLength = 0;
  DWORD values = 0;
  DWORD maxValueNameLength = 0;
  DWORD maxValueLength = 0;
};

// The name as it is compared and sorted: ASCII letters upper-cased, as Windows orders keys.
std::string FoldName(std::string_view name);

class Store {
 public:
  Store(std::filesystem::path file, std::chrono::milliseconds busyTimeout);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  void SetBusyTimeout(std::chrono::milliseconds timeout);

  // Walks `path` (components, already split) from `parent`; ERROR_FILE_NOT_FOUND when a
  // component is missing, ERROR_KEY_DELETED when `parent` itself is gone.
  LONG OpenKey(KeyId parent, std::span<const std::string> path, KeyId* result);
  // As OpenKey, making missing keys; *created tells whether the last one was new.
  LONG CreateKey(KeyId parent, std::span<const std::string> path, KeyId* result, bool* created);
  LONG QueryValue(KeyId key, std::string_view name, Value* value);
  LONG SetValue(KeyId key, std::string_view name, DWORD type, std::span<const BYTE> data);
  // As CreateKey followed by SetValue, in one transaction.
  LONG SetValueInSubkey(KeyId parent, std::span<const std::string> path, std::string_view name, DWORD type,
                        std::span<const BYTE> data);
  LONG DeleteValue(KeyId key, std::string_view name);
  // By index; O(1) for the index after the one `cursor` last gave.
  LONG EnumKey(KeyId key, DWORD index, std::string* name, EnumCursor* cursor);
  LONG EnumValue(KeyId key, DWORD index, Value* value, EnumCursor* cursor);
  LONG QueryInfo(KeyId key, KeyInfo* info);
  // Deletes the key at `path` below `parent` (the parent itself for an empty path) when it
  // has no subkeys; ERROR_ACCESS_DENIED when it has some or is a root.
  LONG DeleteKey(KeyId parent, std::span<const std::string> path);
  // Deletes the key at `path` with everything below it; for an empty path only what is
  // below `parent` (its subkeys and values).
  LONG DeleteTree(KeyId parent, std::span<const std::string> path);
  // Calls `visitor` for the key at `path` and everything below it, from one state of the
  // database: one statement for the values of each key and one for its subkeys.
  LONG WalkTree(KeyId parent, std::span<const std::string> path, layer::RegistryTreeVisitor& visitor);

  // Between these two, every call joins one transaction (each write still applies whole or
  // not at all inside it); EndTransaction commits or rolls back. A read-only one sees one
  // unchanging state of the database and costs a call no transaction of its own.
  LONG BeginTransaction(bool write);
  LONG EndTransaction(bool commit);

 private:
  class Statement;
  class Transaction;
  // kWriteOne: a call that writes with one statement only.
  enum class Mode { kRead, kWrite, kWriteOne };

  LONG Open();
  LONG InitialiseSchema();
  void SeedShellFolders();
  // Runs `body` inside a transaction on an open database; maps SQLite failures to a
  // Windows code and reports them once.
  template <typename Body>
  LONG Run(Mode mode, Body&& body);
  Statement& Prepare(const char* sql);
  void ResetStatements();
  LONG Fail(int sqliteCode);

  // Writes `data` over the zeros the value's row was given in its place.
  void WriteData(std::int64_t valueId, std::span<const BYTE> data);
  bool KeyExists(KeyId key);
  // Whether `cursor` still describes the database as it is now; refreshes its stamp.
  bool CursorCurrent(EnumCursor* cursor);
  // Finds the child of `parent` named `name` (any case); 0 when there is none.
  KeyId FindChild(KeyId parent, std::string_view name);
  // Inside a write transaction: the child, made when missing (then *created is true).
  KeyId FindOrCreateChild(KeyId parent, const std::string& name, bool* created);
  LONG Walk(KeyId parent, std::span<const std::string> path, KeyId* result);
  void RemoveTree(KeyId key, bool includeSelf);

  std::filesystem::path file_;
  std::chrono::milliseconds busyTimeout_;
  sqlite3* db_ = nullptr;
  bool inTransaction_ = false;
  bool walking_ = false;           // a visitor calling back into the store would reset the walk's statements
  std::int64_t transactions_ = 0;  // explicit transactions begun, to stamp cursors inside one
  std::map<std::string, std::unique_ptr<Statement>, std::less<>> statements_;
  std::vector<Statement*> used_;  // prepared since the last ResetStatements
  std::set<int> reported_;
};

}  // namespace layer::registry
