#include "stage/settings_store.h"

#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "stage/log.h"

namespace stage {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTag = "settings";
constexpr const char* kFileName = "settings.db";
// Stamped into the file header so that some other program's SQLite file is not taken for ours.
constexpr int64_t kApplicationId = 0x4E727354;  // "NrsT"
constexpr int64_t kSchemaVersion = 1;
// How long a call waits for another process (a second game instance) to let go of the file.
constexpr int kBusyTimeoutMs = 5000;

// Files SQLite may keep next to the store; they belong to it and travel with it when it is set
// aside.
constexpr const char* kSideSuffixes[] = {"-wal", "-shm", "-journal"};

// The `type` column. The value column's storage class must match: INTEGER for kBool and kInt,
// TEXT for kString. Rows that break this (edited by hand, say) read as absent.
enum StoredType : int { kBool = 0, kInt = 1, kString = 2 };

// Why a database could not be taken into use. `code` is an SQLite result code, or kNotOurs when the
// file is a readable SQLite database that is not a settings store.
struct Failure {
  static constexpr int kNotOurs = -1;
  int code = SQLITE_OK;
  std::string message;
};

Failure sqliteFailure(sqlite3* db, int code, const std::string& what) {
  return {code, what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code))};
}

// Whether the failure shows the file itself to be bad: not a database, damaged, or some other
// program's. Only such a file is set aside. Anything else (no space for the -shm or the -wal, a
// file or folder the process may not write, a lock held elsewhere, no memory) says the file cannot
// be used now; it is left exactly as it is for a later run.
bool showsTheFileIsBad(int code) {
  if (code == Failure::kNotOurs) return true;
  switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return true;
    default:
      return false;
  }
}

// Resets a statement (and drops its bindings) when the scope ends, so that no read transaction
// stays open between calls.
class ResetOnExit {
 public:
  explicit ResetOnExit(sqlite3_stmt* statement) : statement_(statement) {}
  ~ResetOnExit() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  ResetOnExit(const ResetOnExit&) = delete;
  ResetOnExit& operator=(const ResetOnExit&) = delete;

 private:
  sqlite3_stmt* statement_;
};

void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
  // Keys come from outside; the explicit length keeps them byte-exact (embedded NULs included).
  sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

std::string columnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  const int bytes = sqlite3_column_bytes(statement, column);
  return text ? std::string(text, static_cast<size_t>(bytes)) : std::string();
}

std::optional<SettingValue> decodeValue(sqlite3_stmt* statement, int typeColumn, int valueColumn) {
  if (sqlite3_column_type(statement, typeColumn) != SQLITE_INTEGER) return std::nullopt;
  const int storage = sqlite3_column_type(statement, valueColumn);
  switch (sqlite3_column_int64(statement, typeColumn)) {
    case kBool:
      if (storage != SQLITE_INTEGER) return std::nullopt;
      return SettingValue(std::in_place_type<bool>,
                          sqlite3_column_int64(statement, valueColumn) != 0);
    case kInt: {
      if (storage != SQLITE_INTEGER) return std::nullopt;
      const sqlite3_int64 value = sqlite3_column_int64(statement, valueColumn);
      if (value < std::numeric_limits<int32_t>::min() ||
          value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
      }
      return SettingValue(std::in_place_type<int32_t>, static_cast<int32_t>(value));
    }
    case kString:
      if (storage != SQLITE_TEXT) return std::nullopt;
      return SettingValue(std::in_place_type<std::string>, columnText(statement, valueColumn));
    default:
      return std::nullopt;
  }
}

// Runs a statement without parameters and hands back the first column of its first row ("" when
// there is no row).
int queryFirst(sqlite3* db, const char* sql, std::string* result) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(statement);
  result->clear();
  if (rc == SQLITE_ROW) {
    *result = columnText(statement, 0);
    rc = SQLITE_OK;
  } else if (rc == SQLITE_DONE) {
    rc = SQLITE_OK;
  }
  sqlite3_finalize(statement);
  return rc;
}

// Checks that the open database is a settings store of ours, creating the schema in an empty one.
// Called inside a write transaction so that two processes opening a new file do not race.
std::optional<Failure> checkOrCreateSchema(sqlite3* db) {
  std::string objects, applicationId, version;
  int rc = queryFirst(
      db, "SELECT count(*) FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
      &objects);
  if (rc == SQLITE_OK) rc = queryFirst(db, "PRAGMA application_id", &applicationId);
  if (rc == SQLITE_OK) rc = queryFirst(db, "PRAGMA user_version", &version);
  if (rc != SQLITE_OK) return sqliteFailure(db, rc, "reading the schema");

  if (objects == "0" && applicationId == "0" && version == "0") {
    const std::string create =
        "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
        "PRAGMA application_id = " +
        std::to_string(kApplicationId) +
        ";"
        "PRAGMA user_version = " +
        std::to_string(kSchemaVersion) + ";";
    rc = sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return sqliteFailure(db, rc, "creating the schema");
    return std::nullopt;
  }

  if (applicationId != std::to_string(kApplicationId)) {
    return Failure{Failure::kNotOurs,
                   "application id " + applicationId + " is not a settings store's"};
  }
  if (version != std::to_string(kSchemaVersion)) {
    return Failure{Failure::kNotOurs, "unknown schema version " + version};
  }
  if (objects != "1") return Failure{Failure::kNotOurs, "unexpected objects in the schema"};

  struct Column {
    const char* name;
    const char* type;
    int pk;
  };
  static constexpr Column kColumns[] = {
      {"key", "TEXT", 1}, {"type", "INTEGER", 0}, {"value", "", 0}};
  sqlite3_stmt* statement = nullptr;
  rc = sqlite3_prepare_v2(db,
                          "SELECT name, type, pk FROM pragma_table_info('settings') ORDER BY cid",
                          -1, &statement, nullptr);
  if (rc != SQLITE_OK) return sqliteFailure(db, rc, "reading the table layout");
  size_t count = 0;
  bool matches = true;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    if (count < std::size(kColumns)) {
      const Column& want = kColumns[count];
      matches = matches && columnText(statement, 0) == want.name &&
                columnText(statement, 1) == want.type &&
                sqlite3_column_int(statement, 2) == want.pk;
    }
    ++count;
  }
  sqlite3_finalize(statement);
  if (rc != SQLITE_DONE) return sqliteFailure(db, rc, "reading the table layout");
  if (!matches || count != std::size(kColumns)) {
    return Failure{Failure::kNotOurs, "the settings table has an unexpected layout"};
  }
  return std::nullopt;
}

// Takes a freshly opened connection into use: checks the file end to end and sets the journal up.
std::optional<Failure> prepareConnection(sqlite3* db, bool persistent) {
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // The file may have been tampered with; refuse schema tricks that could corrupt it further.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  // Until the file has passed, closing must leave it and its -wal alone: a checkpoint on close
  // would rewrite the file and then delete the -wal, which may hold the only copy of recent writes.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  if (persistent && sqlite3_db_readonly(db, "main") == 1) {
    // SQLite falls back to read-only when it may not write the file; writes would then be lost.
    return Failure{SQLITE_READONLY, "the file cannot be written"};
  }

  // Reads every page: catches a file that is not SQLite at all as well as damaged b-trees. The full
  // check, not the quick one: only it sees a key index that disagrees with the table, after which
  // writes through the key would be lost. The store is a few pages; the check costs nothing.
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(5)", -1, &statement, nullptr);
  std::string check;
  while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
    check += (check.empty() ? "" : "; ") + columnText(statement, 0);
    rc = SQLITE_OK;
  }
  sqlite3_finalize(statement);
  std::replace(check.begin(), check.end(), '\n', ' ');
  if (rc != SQLITE_DONE) return sqliteFailure(db, rc, "checking the file");
  if (check != "ok") return Failure{SQLITE_CORRUPT, "integrity check: " + check};

  // The schema check comes before the switch to WAL, which rewrites the file header: a file that
  // turns out not to be ours is set aside exactly as it was found.
  rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return sqliteFailure(db, rc, "locking the file");
  if (std::optional<Failure> failure = checkOrCreateSchema(db)) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return failure;
  }
  rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return sqliteFailure(db, rc, "creating the schema");
  }

  if (persistent) {
    // WAL: a commit is one append to the -wal file, and a write cut short by the process dying is
    // ignored on the next open (frames are checksummed). A commit is in the file (the system's
    // cache) when it returns, so it survives the process being killed; NORMAL leaves the sync to
    // the checkpoints, which keeps a flash sync out of the frames that write. A power cut may
    // take the last commits back, never the file's integrity. Without WAL a rollback journal
    // needs FULL for that.
    std::string mode;
    rc = queryFirst(db, "PRAGMA journal_mode = WAL", &mode);
    if (rc != SQLITE_OK) return sqliteFailure(db, rc, "switching to WAL");
    if (mode != "wal") logf(kTag, "WAL is not available here; using journal mode %s", mode.c_str());
    rc = sqlite3_exec(db,
                      mode == "wal" ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return sqliteFailure(db, rc, "setting synchronous");
  }
  // A store in use folds its -wal back into the file when it closes.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return std::nullopt;
}

bool pathExists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// Renames the store file and its side files to "<file>.corrupt-<unix time>[-n]<suffix>". Nothing is
// deleted. Returns false when nothing was moved or a file could not be moved.
bool moveAside(const std::string& file) {
  const std::string stamp =
      file + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string aside;
  for (int n = 0;; ++n) {
    aside = n == 0 ? stamp : stamp + "-" + std::to_string(n);
    bool taken = pathExists(aside);
    for (const char* suffix : kSideSuffixes) taken = taken || pathExists(aside + suffix);
    if (!taken) break;
    if (n == 10000) {
      logf(kTag, "no free name to set %s aside under", file.c_str());
      return false;
    }
  }

  bool moved = false;
  auto move = [&](const std::string& from, const std::string& to) {
    if (!pathExists(from)) return true;
    if (std::rename(from.c_str(), to.c_str()) != 0) {
      const std::error_code error(errno, std::generic_category());
      logf(kTag, "cannot move %s to %s: %s", from.c_str(), to.c_str(), error.message().c_str());
      return false;
    }
    logf(kTag, "moved %s to %s", from.c_str(), to.c_str());
    moved = true;
    return true;
  };
  // The main file first: if it stays, its side files must stay with it. A side file left behind
  // must not be picked up by the fresh store either, so any failure stops the open.
  if (!move(file, aside)) return false;
  for (const char* suffix : kSideSuffixes) {
    if (!move(file + suffix, aside + suffix)) return false;
  }
  return moved;
}

class SqliteSettingsStore final : public SettingsStore {
 public:
  // Opens `file` (":memory:" when `persistent` is false) and takes it into use, or says why not.
  static std::unique_ptr<SettingsStore> create(const std::string& file, bool persistent,
                                               Failure* failure) {
    sqlite3* db = nullptr;
    // One connection, every use of it under mutex_: SQLite's own locking would add nothing.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(persistent ? file.c_str() : ":memory:", &db, flags, nullptr);
    if (rc != SQLITE_OK) {
      *failure = sqliteFailure(db, rc, "opening");
      sqlite3_close(db);
      return nullptr;
    }
    std::optional<Failure> problem = prepareConnection(db, persistent);
    if (!problem) {
      std::unique_ptr<SqliteSettingsStore> store(
          new SqliteSettingsStore(db, persistent ? file : ""));
      problem = store->prepareStatements();
      if (!problem) return store;
    } else {
      sqlite3_close(db);
    }
    *failure = std::move(*problem);
    return nullptr;
  }

  ~SqliteSettingsStore() override {
    commit();
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_finalize(selectAll_);
    const int rc = sqlite3_close(db_);
    if (rc != SQLITE_OK) logf(kTag, "closing %s: %s", path_.c_str(), sqlite3_errstr(rc));
  }

  bool getBool(const std::string& key, bool defaultValue) const override {
    return read<bool>(key).value_or(defaultValue);
  }
  int32_t getInt(const std::string& key, int32_t defaultValue) const override {
    return read<int32_t>(key).value_or(defaultValue);
  }
  std::string getString(const std::string& key, const std::string& defaultValue) const override {
    return read<std::string>(key).value_or(defaultValue);
  }

  void setBool(const std::string& key, bool value) override {
    write(key, SettingValue(std::in_place_type<bool>, value));
  }
  void setInt(const std::string& key, int32_t value) override {
    write(key, SettingValue(std::in_place_type<int32_t>, value));
  }
  void setString(const std::string& key, const std::string& value) override {
    write(key, SettingValue(std::in_place_type<std::string>, value));
  }

  std::vector<SettingEntry> all() const override {
    std::vector<SettingEntry> entries;
    std::lock_guard<std::mutex> lock(mutex_);
    ResetOnExit reset(selectAll_);
    int rc;
    while ((rc = sqlite3_step(selectAll_)) == SQLITE_ROW) {
      if (std::optional<SettingValue> value = decodeValue(selectAll_, 1, 2)) {
        entries.push_back({columnText(selectAll_, 0), std::move(*value)});
      }
    }
    if (rc != SQLITE_DONE) logf(kTag, "listing %s: %s", path_.c_str(), sqlite3_errmsg(db_));
    return entries;
  }

  std::string path() const override { return path_; }

  void setWriteObserver(WriteObserver observer) override {
    auto shared = observer ? std::make_shared<const WriteObserver>(std::move(observer)) : nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    observer_ = std::move(shared);
  }

  void setDeferredCommits(bool on) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!on) commitLocked();
    deferred_ = on;
  }

  bool deferredCommits() const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return deferred_;
  }

  void commit() override {
    std::lock_guard<std::mutex> lock(mutex_);
    commitLocked();
  }

 private:
  SqliteSettingsStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

  std::optional<Failure> prepareStatements() {
    struct {
      sqlite3_stmt** statement;
      const char* sql;
    } const statements[] = {
        {&select_, "SELECT type, value FROM settings WHERE key = ?1"},
        {&upsert_,
         "INSERT INTO settings(key, type, value) VALUES(?1, ?2, ?3) "
         "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&selectAll_, "SELECT key, type, value FROM settings ORDER BY key"},
    };
    for (const auto& entry : statements) {
      const int rc = sqlite3_prepare_v3(db_, entry.sql, -1, SQLITE_PREPARE_PERSISTENT,
                                        entry.statement, nullptr);
      if (rc != SQLITE_OK) return sqliteFailure(db_, rc, "preparing statements");
    }
    return std::nullopt;
  }

  // The value under `key` when it is stored as a T.
  template <typename T>
  std::optional<T> read(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    ResetOnExit reset(select_);
    bindText(select_, 1, key);
    const int rc = sqlite3_step(select_);
    if (rc == SQLITE_ROW) {
      std::optional<SettingValue> value = decodeValue(select_, 0, 1);
      if (value && std::holds_alternative<T>(*value)) return std::get<T>(std::move(*value));
    } else if (rc != SQLITE_DONE) {
      logf(kTag, "reading \"%s\" from %s: %s", key.c_str(), path_.c_str(), sqlite3_errmsg(db_));
    }
    return std::nullopt;
  }

  // The value stored under `key`, of whatever type; call with mutex_ held.
  std::optional<SettingValue> storedLocked(const std::string& key) const {
    ResetOnExit reset(select_);
    bindText(select_, 1, key);
    if (sqlite3_step(select_) != SQLITE_ROW) return std::nullopt;
    return decodeValue(select_, 0, 1);
  }

  void commitLocked() {
    if (!inTransaction_) return;
    inTransaction_ = false;
    const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return;
    logf(kTag, "committing the writes to %s: %s; they are lost", path_.c_str(),
         sqlite3_errmsg(db_));
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }

  void write(const std::string& key, const SettingValue& value) {
    std::shared_ptr<const WriteObserver> observer;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      observer = observer_;
      if (storedLocked(key) == value) {
        // Unchanged: nothing to write or sync.
      } else if (!writeLocked(key, value)) {
        return;
      }
    }
    if (observer) (*observer)(key, value);
  }

  bool writeLocked(const std::string& key, const SettingValue& value) {
    if (deferred_ && !inTransaction_) {
      const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) {
        logf(kTag, "writing \"%s\" to %s: %s", key.c_str(), path_.c_str(), sqlite3_errmsg(db_));
        return false;
      }
      inTransaction_ = true;
    }
    {
      ResetOnExit reset(upsert_);
      bindText(upsert_, 1, key);
      if (const bool* flag = std::get_if<bool>(&value)) {
        sqlite3_bind_int(upsert_, 2, kBool);
        sqlite3_bind_int(upsert_, 3, *flag ? 1 : 0);
      } else if (const int32_t* number = std::get_if<int32_t>(&value)) {
        sqlite3_bind_int(upsert_, 2, kInt);
        sqlite3_bind_int(upsert_, 3, *number);
      } else {
        sqlite3_bind_int(upsert_, 2, kString);
        bindText(upsert_, 3, std::get<std::string>(value));
      }
      // Outside a transaction the statement commits by itself: once it is done, the write is on
      // disk.
      const int rc = sqlite3_step(upsert_);
      if (rc != SQLITE_DONE) {
        logf(kTag, "writing \"%s\" to %s: %s", key.c_str(), path_.c_str(), sqlite3_errmsg(db_));
        return false;
      }
    }
    return true;
  }

  mutable std::mutex mutex_;
  sqlite3* db_;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* selectAll_ = nullptr;
  const std::string path_;
  bool deferred_ = false;
  bool inTransaction_ = false;
  // Shared so that a write can call it after letting go of the lock while another thread replaces
  // it.
  std::shared_ptr<const WriteObserver> observer_;
};

}  // namespace

std::unique_ptr<SettingsStore> SettingsStore::open(const std::string& directory) {
  std::error_code error;
  fs::create_directories(directory, error);
  if (error || !fs::is_directory(directory, error)) {
    logf(kTag, "cannot create the directory %s: %s", directory.c_str(),
         error ? error.message().c_str() : "not a directory");
    return nullptr;
  }
  const std::string file = (fs::path(directory) / kFileName).string();

  Failure failure;
  if (std::unique_ptr<SettingsStore> store = SqliteSettingsStore::create(file, true, &failure))
    return store;
  if (!showsTheFileIsBad(failure.code)) {
    logf(kTag,
         "cannot open %s now (%s); it is left as it is and this run keeps its settings in memory",
         file.c_str(), failure.message.c_str());
    return openInMemory();
  }
  logf(kTag, "the store %s cannot be used (%s); setting it aside and starting afresh", file.c_str(),
       failure.message.c_str());
  if (!moveAside(file)) {
    logf(kTag, "%s could not be set aside; this run keeps its settings in memory", file.c_str());
    return openInMemory();
  }
  if (std::unique_ptr<SettingsStore> store = SqliteSettingsStore::create(file, true, &failure))
    return store;
  logf(kTag, "cannot create a fresh store %s (%s); this run keeps its settings in memory",
       file.c_str(), failure.message.c_str());
  return openInMemory();
}

std::unique_ptr<SettingsStore> SettingsStore::openInMemory() {
  Failure failure;
  std::unique_ptr<SettingsStore> store = SqliteSettingsStore::create("", false, &failure);
  if (!store) logf(kTag, "cannot create an in-memory store: %s", failure.message.c_str());
  return store;
}

std::string SettingsStore::defaultDirectory() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && *dataHome) return (fs::path(dataHome) / "nursery").string();
  std::string home;
  if (const char* variable = std::getenv("HOME"); variable && *variable) {
    home = variable;
  } else if (const struct passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
    home = entry->pw_dir;
  }
  return (fs::path(home) / ".local" / "share" / "nursery").string();
}

}  // namespace stage
