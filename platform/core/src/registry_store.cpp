#include "registry_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <system_error>
#include <utility>

#include "layer/paths.h"
#include "win/registry.h"

namespace layer::registry {
namespace {

constexpr int kSchemaVersion = 1;

// Values enumerate in creation order, one step at a time; databases made before this index
// get it when first opened.
constexpr const char* kValueOrderIndex = "CREATE INDEX IF NOT EXISTS vals_order ON vals(key, id)";

// Value data from this size on is written into its row in place (Store::WriteData).
constexpr std::size_t kInPlaceDataSize = 64 * 1024;

// A failed SQLite call inside a transaction; Run turns it into a Windows code.
struct SqliteError {
  int code;
};

const char* const kShellFoldersKey[] = {"Software",       "Microsoft", "Windows",
                                        "CurrentVersion", "Explorer",  "Shell Folders"};
struct ShellFolder {
  const char* value;
  const char* path;
};
constexpr ShellFolder kShellFolders[] = {
    {"Desktop", "C:\\WINDOWS\\Desktop"},
    {"Startup", "C:\\WINDOWS\\Start Menu\\Programs\\StartUp"},
};

// Settings are the user's own: the database is made readable by its owner only. SQLite gives
// its journal files the mode of the database; older files are narrowed too.
// By path only: a descriptor of the database closed while SQLite has it open would drop the
// process's locks on it.
void MakePrivate(const std::filesystem::path& file) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::chmod((file.string() + suffix).c_str(), 0600);
}

// A new database file, readable by its owner only from the start.
void CreatePrivate(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
}

}  // namespace

std::string FoldName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return folded;
}

// A prepared statement, kept for the life of the connection and reset before each use.
class Store::Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    if (rc != SQLITE_OK) throw SqliteError{rc};
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Restart() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    return *this;
  }
  Statement& Bind(int index, std::int64_t value) {
    Check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
  }
  Statement& Bind(int index, std::string_view text) {
    // A null pointer would bind NULL; an empty name is an empty text.
    Check(sqlite3_bind_text(stmt_, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                            SQLITE_TRANSIENT));
    return *this;
  }
  // Value data, which may be large, is bound without a copy: it must outlive the statement's
  // use, which it does, since every statement is reset and its bindings cleared before the
  // call that bound them returns (Run resets them all).
  Statement& BindBlob(int index, std::span<const BYTE> data) {
    // A null pointer would bind NULL; an empty value is an empty blob.
    Check(data.empty() ? sqlite3_bind_zeroblob(stmt_, index, 0)
                       : sqlite3_bind_blob(stmt_, index, data.data(), static_cast<int>(data.size()), SQLITE_STATIC));
    return *this;
  }
  // A blob of `size` zero bytes, to be written in place afterwards (WriteBlob).
  Statement& BindZeros(int index, std::size_t size) {
    Check(sqlite3_bind_zeroblob64(stmt_, index, size));
    return *this;
  }
  // True while there is a row.
  bool Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw SqliteError{rc};
  }
  void Run() {
    while (Step()) {
    }
  }
  std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
  }
  // Views into the current row, valid until the next step.
  std::string_view TextView(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                : std::string_view();
  }
  std::span<const BYTE> BlobView(int column) const {
    const auto* data = static_cast<const BYTE*>(sqlite3_column_blob(stmt_, column));
    return data ? std::span<const BYTE>(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                : std::span<const BYTE>();
  }
  std::vector<BYTE> Blob(int column) const {
    const auto* data = static_cast<const BYTE*>(sqlite3_column_blob(stmt_, column));
    auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column));
    return data ? std::vector<BYTE>(data, data + size) : std::vector<BYTE>();
  }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) throw SqliteError{rc};
  }
  sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN on construction, ROLLBACK unless committed; inside an open transaction a savepoint
// instead, rolled back to unless released. Beginning and committing use the store's prepared
// statements: a transaction holding many writes makes a savepoint for each.
class Store::Transaction {
 public:
  Transaction(Store& store, Mode mode, bool nested) : store_(store), nested_(nested) {
    store_.Prepare(nested ? "SAVEPOINT call" : mode == Mode::kRead ? "BEGIN" : "BEGIN IMMEDIATE").Run();
    open_ = true;
  }
  ~Transaction() {
    if (!open_) return;
    sqlite3_exec(store_.db_, nested_ ? "ROLLBACK TO call; RELEASE call" : "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void Commit() {
    store_.Prepare(nested_ ? "RELEASE call" : "COMMIT").Run();
    open_ = false;
  }

 private:
  Store& store_;
  bool nested_;
  bool open_ = false;
};

Store::Store(std::filesystem::path file, std::chrono::milliseconds busyTimeout)
    : file_(std::move(file)), busyTimeout_(busyTimeout) {}

Store::~Store() {
  used_.clear();
  statements_.clear();
  if (db_) sqlite3_close_v2(db_);
}

void Store::SetBusyTimeout(std::chrono::milliseconds timeout) {
  busyTimeout_ = timeout;
  if (db_) sqlite3_busy_timeout(db_, static_cast<int>(timeout.count()));
}

LONG Store::Fail(int sqliteCode) {
  int primary = sqliteCode & 0xff;
  if (reported_.insert(primary).second) {
    std::fprintf(stderr, "registry: %s: %s\n", file_.c_str(), sqlite3_errstr(primary));
  }
  if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) return static_cast<LONG>(ERROR_REGISTRY_CORRUPT);
  if (primary == SQLITE_NOMEM) return static_cast<LONG>(ERROR_NOT_ENOUGH_MEMORY);
  return static_cast<LONG>(ERROR_REGISTRY_IO_FAILED);
}

Store::Statement& Store::Prepare(const char* sql) {
  auto it = statements_.find(sql);
  if (it == statements_.end()) it = statements_.emplace(sql, std::make_unique<Statement>(db_, sql)).first;
  Statement& statement = *it->second;
  if (std::find(used_.begin(), used_.end(), &statement) == used_.end()) used_.push_back(&statement);
  return statement.Restart();
}

// Opens the database on first use and after a failed open; a file that is not a registry is
// reported and left exactly as it is.
LONG Store::Open() {
  if (db_) return ERROR_SUCCESS;
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  // A new file is private from the start; one that is there is made private only once it is
  // known to be ours: another program's database is left as it was.
  const bool existed = std::filesystem::exists(file_, ec);
  if (!existed) CreatePrivate(file_);
  // The registry calls serialise all use of the connection, so SQLite's own locking of it
  // would only cost every call a mutex.
  int rc =
      sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  LONG result = ERROR_SUCCESS;
  if (rc != SQLITE_OK) {
    result = Fail(rc);
  } else {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout_.count()));
    result = InitialiseSchema();
    if (result == ERROR_SUCCESS && existed) MakePrivate(file_);
  }
  if (result != ERROR_SUCCESS) {
    used_.clear();
    statements_.clear();
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  return result;
}

LONG Store::InitialiseSchema() {
  bool seeded = false;
  try {
    // Before anything changes the file (the journal mode is written into it): an unmarked
    // database that holds tables, or one of another schema, belongs to something else.
    {
      Statement& marked = Prepare("PRAGMA user_version");
      marked.Step();
      const std::int64_t v = marked.Int(0);
      marked.Restart();
      Statement& tables = Prepare("SELECT count(*) FROM sqlite_master");
      tables.Step();
      const bool holdsTables = tables.Int(0) != 0;
      tables.Restart();
      if ((v == 0 && holdsTables) || (v != 0 && v != kSchemaVersion)) throw SqliteError{SQLITE_NOTADB};
    }
    Prepare("PRAGMA journal_mode=WAL").Run();
    Prepare("PRAGMA synchronous=NORMAL").Run();
    // Room for the pages a large import touches (it is taken only as pages are read), so a
    // transaction of many writes does not keep writing pages out and reading them back.
    Prepare("PRAGMA cache_size=-32768").Run();
    auto version = [this] {
      Statement& s = Prepare("PRAGMA user_version");
      s.Step();
      std::int64_t v = s.Int(0);
      s.Restart();
      return v;
    };
    if (version() == 0) {
      Transaction txn(*this, Mode::kWrite, false);
      if (version() == 0) {
        // An unmarked database that already holds tables belongs to something else.
        Statement& tables = Prepare("SELECT count(*) FROM sqlite_master");
        tables.Step();
        bool foreign = tables.Int(0) != 0;
        tables.Restart();
        if (foreign) throw SqliteError{SQLITE_NOTADB};
        for (const char* sql : {
                 "CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
                 " name TEXT NOT NULL, fold TEXT NOT NULL, UNIQUE(parent, fold))",
                 "CREATE TABLE vals(id INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER NOT NULL,"
                 " name TEXT NOT NULL, fold TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
                 " UNIQUE(key, fold))",
                 kValueOrderIndex,
                 "INSERT INTO keys(id, parent, name, fold) VALUES"
                 " (1, 0, 'HKEY_CLASSES_ROOT', 'HKEY_CLASSES_ROOT'),"
                 " (2, 0, 'HKEY_CURRENT_USER', 'HKEY_CURRENT_USER'),"
                 " (3, 0, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE')",
             }) {
          int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
          if (rc != SQLITE_OK) throw SqliteError{rc};
        }
        SeedShellFolders();
        ResetStatements();
        int rc = sqlite3_exec(db_, ("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str(), nullptr, nullptr,
                              nullptr);
        if (rc != SQLITE_OK) throw SqliteError{rc};
        txn.Commit();
        seeded = true;
      }
    } else if (version() != kSchemaVersion) {
      throw SqliteError{SQLITE_NOTADB};
    } else {
      Statement& index = Prepare("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = 'vals_order'");
      bool indexed = index.Step();
      index.Restart();
      // Best effort: without the index (a database locked or read-only now) enumeration is
      // slower, not wrong.
      if (!indexed) sqlite3_exec(db_, kValueOrderIndex, nullptr, nullptr, nullptr);
    }
  } catch (const SqliteError& e) {
    return Fail(e.code);
  }
  if (seeded) {
    for (const ShellFolder& folder : kShellFolders) {
      if (auto host = HostPath(folder.path)) {
        std::error_code ec;
        std::filesystem::create_directories(*host, ec);
      }
    }
  }
  return ERROR_SUCCESS;
}

void Store::SeedShellFolders() {
  KeyId key = kCurrentUserId;
  for (const char* name : kShellFoldersKey) {
    Prepare("INSERT INTO keys(parent, name, fold) VALUES (?, ?, ?)")
        .Bind(1, key)
        .Bind(2, name)
        .Bind(3, FoldName(name))
        .Run();
    key = sqlite3_last_insert_rowid(db_);
  }
  for (const ShellFolder& folder : kShellFolders) {
    std::string_view path(folder.path);
    std::span<const BYTE> data(reinterpret_cast<const BYTE*>(path.data()), path.size() + 1);
    Prepare("INSERT INTO vals(key, name, fold, type, data) VALUES (?, ?, ?, ?, ?)")
        .Bind(1, key)
        .Bind(2, folder.value)
        .Bind(3, FoldName(folder.value))
        .Bind(4, REG_SZ)
        .BindBlob(5, data)
        .Run();
  }
}

template <typename Body>
LONG Store::Run(Mode mode, Body&& body) {
  if (walking_) return static_cast<LONG>(ERROR_BUSY);
  if (LONG rc = Open(); rc != ERROR_SUCCESS) return rc;
  try {
    // Inside a transaction a read changes nothing to roll back, and a single writing
    // statement applies whole or not at all by itself.
    if (inTransaction_ && mode != Mode::kWrite) {
      LONG result = body();
      ResetStatements();
      return result;
    }
    Transaction txn(*this, mode, inTransaction_);
    LONG result = body();
    ResetStatements();
    if (result == ERROR_SUCCESS) txn.Commit();
    return result;
  } catch (const SqliteError& e) {
    ResetStatements();
    return Fail(e.code);
  }
}

// A statement stepped to its first row only stays active and would keep the read snapshot
// open past the transaction.
void Store::ResetStatements() {
  for (Statement* statement : used_) statement->Restart();
  used_.clear();
}

bool Store::KeyExists(KeyId key) {
  Statement& s = Prepare("SELECT 1 FROM keys WHERE id = ?");
  return s.Bind(1, key).Step();
}

KeyId Store::FindChild(KeyId parent, std::string_view name) {
  Statement& s = Prepare("SELECT id FROM keys WHERE parent = ? AND fold = ?");
  return s.Bind(1, parent).Bind(2, FoldName(name)).Step() ? s.Int(0) : 0;
}

LONG Store::Walk(KeyId parent, std::span<const std::string> path, KeyId* result) {
  if (!KeyExists(parent)) return static_cast<LONG>(ERROR_KEY_DELETED);
  KeyId key = parent;
  for (const std::string& name : path) {
    key = FindChild(key, name);
    if (key == 0) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
  }
  *result = key;
  return ERROR_SUCCESS;
}

KeyId Store::FindOrCreateChild(KeyId parent, const std::string& name, bool* created) {
  const KeyId child = FindChild(parent, name);
  *created = child == 0;
  if (child != 0) return child;
  Prepare("INSERT INTO keys(parent, name, fold) VALUES (?, ?, ?)")
      .Bind(1, parent)
      .Bind(2, name)
      .Bind(3, FoldName(name))
      .Run();
  return sqlite3_last_insert_rowid(db_);
}

LONG Store::OpenKey(KeyId parent, std::span<const std::string> path, KeyId* result) {
  return Run(Mode::kRead, [&] { return Walk(parent, path, result); });
}

LONG Store::CreateKey(KeyId parent, std::span<const std::string> path, KeyId* result, bool* created) {
  return Run(Mode::kWrite, [&]() -> LONG {
    if (!KeyExists(parent)) return static_cast<LONG>(ERROR_KEY_DELETED);
    KeyId key = parent;
    *created = false;
    for (const std::string& name : path) key = FindOrCreateChild(key, name, created);
    *result = key;
    return ERROR_SUCCESS;
  });
}

LONG Store::QueryValue(KeyId key, std::string_view name, Value* value) {
  return Run(Mode::kRead, [&]() -> LONG {
    if (!KeyExists(key)) return static_cast<LONG>(ERROR_KEY_DELETED);
    Statement& s = Prepare("SELECT name, type, data FROM vals WHERE key = ? AND fold = ?");
    if (!s.Bind(1, key).Bind(2, FoldName(name)).Step()) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    *value = Value{s.Text(0), static_cast<DWORD>(s.Int(1)), s.Blob(2)};
    return ERROR_SUCCESS;
  });
}

// Overwriting keeps the value's place in the enumeration and the case of its first name.
LONG Store::SetValue(KeyId key, std::string_view name, DWORD type, std::span<const BYTE> data) {
  return SetValueInSubkey(key, {}, name, type, data);
}

LONG Store::SetValueInSubkey(KeyId parent, std::span<const std::string> path, std::string_view name, DWORD type,
                             std::span<const BYTE> data) {
  // Large data is stored as zeros and then written into its place: bound whole, SQLite
  // would first copy it into a record of its own, as large again.
  const bool inPlace = data.size() >= kInPlaceDataSize;
  return Run(path.empty() && !inPlace ? Mode::kWriteOne : Mode::kWrite, [&]() -> LONG {
    if (!KeyExists(parent)) return static_cast<LONG>(ERROR_KEY_DELETED);
    KeyId key = parent;
    bool created = false;
    for (const std::string& component : path) key = FindOrCreateChild(key, component, &created);
    std::string fold = FoldName(name);
    auto bindData = [&](Statement& s, int index) -> Statement& {
      return inPlace ? s.BindZeros(index, data.size()) : s.BindBlob(index, data);
    };
    // One statement makes the value or overwrites it in its row, keeping its place and name.
    constexpr const char* kUpsert =
        "INSERT INTO vals(key, name, fold, type, data) VALUES (?, ?, ?, ?, ?)"
        " ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data";
    constexpr const char* kUpsertReturningId =
        "INSERT INTO vals(key, name, fold, type, data) VALUES (?, ?, ?, ?, ?)"
        " ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data RETURNING id";
    Statement& upsert = Prepare(inPlace ? kUpsertReturningId : kUpsert);
    bindData(upsert.Bind(1, key).Bind(2, name).Bind(3, fold).Bind(4, type), 5);
    if (inPlace) {
      if (!upsert.Step()) throw SqliteError{SQLITE_INTERNAL};
      const std::int64_t id = upsert.Int(0);
      upsert.Run();
      WriteData(id, data);
    } else {
      upsert.Run();
    }
    return ERROR_SUCCESS;
  });
}

void Store::WriteData(std::int64_t valueId, std::span<const BYTE> data) {
  sqlite3_blob* blob = nullptr;
  int rc = sqlite3_blob_open(db_, "main", "vals", "data", valueId, 1, &blob);
  if (rc == SQLITE_OK) rc = sqlite3_blob_write(blob, data.data(), static_cast<int>(data.size()), 0);
  const int closed = sqlite3_blob_close(blob);
  if (rc == SQLITE_OK) rc = closed;
  if (rc != SQLITE_OK) throw SqliteError{rc};
}

LONG Store::DeleteValue(KeyId key, std::string_view name) {
  return Run(Mode::kWriteOne, [&]() -> LONG {
    if (!KeyExists(key)) return static_cast<LONG>(ERROR_KEY_DELETED);
    Prepare("DELETE FROM vals WHERE key = ? AND fold = ?").Bind(1, key).Bind(2, FoldName(name)).Run();
    return sqlite3_changes(db_) == 0 ? static_cast<LONG>(ERROR_FILE_NOT_FOUND) : ERROR_SUCCESS;
  });
}

// Inside an explicit transaction the database holds still but for this connection's own
// writes; outside, every call is a transaction of its own and another process may have
// written between two.
bool Store::CursorCurrent(EnumCursor* cursor) {
  std::int64_t stamp = -transactions_;
  if (!inTransaction_) {
    Statement& s = Prepare("PRAGMA data_version");
    s.Step();
    stamp = s.Int(0);
    s.Restart();
  }
  const std::int64_t ownChanges = sqlite3_total_changes64(db_);
  const bool current = cursor->valid && cursor->stamp == stamp && cursor->ownChanges == ownChanges;
  cursor->stamp = stamp;
  cursor->ownChanges = ownChanges;
  if (!current) cursor->valid = false;
  return current;
}

namespace {

// How many items one enumeration step fetches ahead, and how many bytes of value data.
constexpr int kFetchAhead = 256;
constexpr std::size_t kFetchAheadBytes = 1u << 20;

}  // namespace

// Subkeys come in folded-name order, which is unique among siblings, so the items after the
// cursor's last are those with a folded name above it.
LONG Store::EnumKey(KeyId key, DWORD index, std::string* name, EnumCursor* cursor) {
  return Run(Mode::kRead, [&]() -> LONG {
    const bool current = CursorCurrent(cursor);
    const std::size_t fetched = cursor->names.size();
    if (current && index >= cursor->first && index - cursor->first < fetched) {
      *name = cursor->names[index - cursor->first];
      return ERROR_SUCCESS;
    }
    if (!KeyExists(key)) return static_cast<LONG>(ERROR_KEY_DELETED);
    Statement* s = nullptr;
    if (current && fetched > 0 && index == cursor->first + fetched) {
      s = &Prepare("SELECT name, fold FROM keys WHERE parent = ? AND fold > ? ORDER BY fold LIMIT ?");
      s->Bind(1, key).Bind(2, cursor->lastFold).Bind(3, kFetchAhead);
    } else {
      s = &Prepare("SELECT name, fold FROM keys WHERE parent = ? ORDER BY fold LIMIT ? OFFSET ?");
      s->Bind(1, key).Bind(2, kFetchAhead).Bind(3, index);
    }
    cursor->valid = false;
    cursor->names.clear();
    while (s->Step()) {
      cursor->names.push_back(s->Text(0));
      cursor->lastFold = s->Text(1);
    }
    if (cursor->names.empty()) return static_cast<LONG>(ERROR_NO_MORE_ITEMS);
    cursor->first = index;
    cursor->valid = true;
    *name = cursor->names.front();
    return ERROR_SUCCESS;
  });
}

// Values come in creation (id) order; the items after the cursor's last have a higher id.
LONG Store::EnumValue(KeyId key, DWORD index, Value* value, EnumCursor* cursor) {
  return Run(Mode::kRead, [&]() -> LONG {
    const bool current = CursorCurrent(cursor);
    const std::size_t fetched = cursor->values.size();
    if (current && index >= cursor->first && index - cursor->first < fetched) {
      *value = cursor->values[index - cursor->first];
      return ERROR_SUCCESS;
    }
    if (!KeyExists(key)) return static_cast<LONG>(ERROR_KEY_DELETED);
    Statement* s = nullptr;
    if (current && fetched > 0 && index == cursor->first + fetched) {
      s = &Prepare("SELECT id, name, type, data FROM vals WHERE key = ? AND id > ? ORDER BY id LIMIT ?");
      s->Bind(1, key).Bind(2, cursor->lastId).Bind(3, kFetchAhead);
    } else {
      s = &Prepare("SELECT id, name, type, data FROM vals WHERE key = ? ORDER BY id LIMIT ? OFFSET ?");
      s->Bind(1, key).Bind(2, kFetchAhead).Bind(3, index);
    }
    cursor->valid = false;
    cursor->values.clear();
    std::size_t bytes = 0;
    while (bytes < kFetchAheadBytes && s->Step()) {
      cursor->lastId = s->Int(0);
      cursor->values.push_back(Value{s->Text(1), static_cast<DWORD>(s->Int(2)), s->Blob(3)});
      bytes += cursor->values.back().data.size();
    }
    if (cursor->values.empty()) return static_cast<LONG>(ERROR_NO_MORE_ITEMS);
    cursor->first = index;
    cursor->valid = true;
    *value = cursor->values.front();
    return ERROR_SUCCESS;
  });
}

LONG Store::QueryInfo(KeyId key, KeyInfo* info) {
  return Run(Mode::kRead, [&]() -> LONG {
    if (!KeyExists(key)) return static_cast<LONG>(ERROR_KEY_DELETED);
    Statement& keys =
        Prepare("SELECT count(*), coalesce(max(length(CAST(name AS BLOB))), 0) FROM keys WHERE parent = ?");
    keys.Bind(1, key).Step();
    info->subkeys = static_cast<DWORD>(keys.Int(0));
    info->maxSubkeyLength = static_cast<DWORD>(keys.Int(1));
    Statement& vals = Prepare(
        "SELECT count(*), coalesce(max(length(CAST(name AS BLOB))), 0), coalesce(max(length(data)), 0)"
        " FROM vals WHERE key = ?");
    vals.Bind(1, key).Step();
    info->values = static_cast<DWORD>(vals.Int(0));
    info->maxValueNameLength = static_cast<DWORD>(vals.Int(1));
    info->maxValueLength = static_cast<DWORD>(vals.Int(2));
    return ERROR_SUCCESS;
  });
}

LONG Store::BeginTransaction(bool write) {
  if (LONG rc = Open(); rc != ERROR_SUCCESS) return rc;
  if (inTransaction_) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  int rc = sqlite3_exec(db_, write ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return Fail(rc);
  inTransaction_ = true;
  ++transactions_;
  return ERROR_SUCCESS;
}

LONG Store::EndTransaction(bool commit) {
  if (!inTransaction_) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  inTransaction_ = false;
  ResetStatements();
  if (commit) {
    int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return ERROR_SUCCESS;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return Fail(rc);
  }
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return ERROR_SUCCESS;
}

LONG Store::DeleteKey(KeyId parent, std::span<const std::string> path) {
  return Run(Mode::kWrite, [&]() -> LONG {
    KeyId key = 0;
    if (LONG rc = Walk(parent, path, &key); rc != ERROR_SUCCESS) return rc;
    if (key <= kLocalMachineId) return static_cast<LONG>(ERROR_ACCESS_DENIED);
    if (Prepare("SELECT 1 FROM keys WHERE parent = ? LIMIT 1").Bind(1, key).Step()) {
      return static_cast<LONG>(ERROR_ACCESS_DENIED);
    }
    RemoveTree(key, true);
    return ERROR_SUCCESS;
  });
}

LONG Store::DeleteTree(KeyId parent, std::span<const std::string> path) {
  return Run(Mode::kWrite, [&]() -> LONG {
    KeyId key = 0;
    if (LONG rc = Walk(parent, path, &key); rc != ERROR_SUCCESS) return rc;
    RemoveTree(key, !path.empty());
    return ERROR_SUCCESS;
  });
}

LONG Store::WalkTree(KeyId parent, std::span<const std::string> path, layer::RegistryTreeVisitor& visitor) {
  return Run(Mode::kRead, [&]() -> LONG {
    KeyId top = 0;
    if (LONG rc = Walk(parent, path, &top); rc != ERROR_SUCCESS) return rc;
    walking_ = true;
    struct Reset {
      bool& flag;
      ~Reset() { flag = false; }
    } reset{walking_};
    // Keys still to visit; each names the length of its parent's path, so one path string
    // serves the whole walk and a key costs the length of its own path, at any depth.
    struct Pending {
      KeyId id;
      std::size_t parentLength;
      std::string name;
    };
    std::vector<Pending> stack{{top, 0, {}}};
    std::vector<Pending> children;
    std::string keyPath;
    Statement& values = Prepare("SELECT name, type, data FROM vals WHERE key = ? ORDER BY id");
    Statement& subkeys = Prepare("SELECT id, name FROM keys WHERE parent = ? ORDER BY fold");
    while (!stack.empty()) {
      Pending next = std::move(stack.back());
      stack.pop_back();
      keyPath.resize(next.parentLength);
      if (!keyPath.empty()) keyPath += '\\';
      keyPath += next.name;
      if (!visitor.OnKey(keyPath)) return ERROR_SUCCESS;
      values.Restart().Bind(1, next.id);
      while (values.Step()) {
        if (!visitor.OnValue(
                RegistryValueView{values.TextView(0), static_cast<DWORD>(values.Int(1)), values.BlobView(2)})) {
          return ERROR_SUCCESS;
        }
      }
      subkeys.Restart().Bind(1, next.id);
      while (subkeys.Step()) children.push_back(Pending{subkeys.Int(0), keyPath.size(), subkeys.Text(1)});
      std::move(children.rbegin(), children.rend(), std::back_inserter(stack));
      children.clear();
    }
    return ERROR_SUCCESS;
  });
}

// Removes every key below `key` with its values, the values of `key`, and `key` itself
// when asked to.
void Store::RemoveTree(KeyId key, bool includeSelf) {
  Prepare(
      "WITH RECURSIVE t(id) AS (SELECT ?1 UNION ALL SELECT keys.id FROM keys JOIN t ON keys.parent = t.id)"
      " DELETE FROM vals WHERE key IN t")
      .Bind(1, key)
      .Run();
  Prepare(
      "WITH RECURSIVE t(id) AS (SELECT id FROM keys WHERE parent = ?1"
      " UNION ALL SELECT keys.id FROM keys JOIN t ON keys.parent = t.id)"
      " DELETE FROM keys WHERE id IN t")
      .Bind(1, key)
      .Run();
  if (includeSelf) Prepare("DELETE FROM keys WHERE id = ?").Bind(1, key).Run();
}

}  // namespace layer::registry
