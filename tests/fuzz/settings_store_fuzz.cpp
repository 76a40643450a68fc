// libFuzzer target for the settings store's file: any bytes a settings.db and its -wal could hold.
//
// The input is the store as a crash leaves it on disk: the bytes of settings.db, followed by those
// of settings.db-wal when there is one. The -wal starts at the first WAL header (its magic number
// 0x377f0682 or 0x377f0683) found at a multiple of 512 bytes, where a page of settings.db would
// start; a store file alone has none. The seeds are stores the game wrote (cat settings.db
// settings.db-wal). The store is opened on the two files, read, written, closed and opened again.
//
// Besides crashes and sanitizer reports it checks the store against a reading of the same bytes
// made here with SQLite alone:
// - a file is set aside only when that reading shows it bad (not a database, failing its check,
//   some other program's), never when it is a good store or an empty one;
// - a file that reading shows bad or good is never left for "cannot open now" (in memory);
// - a store opened on disk reads, keeps what is written to it, and opens again on disk afterwards.
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "stage/settings_store.h"

namespace fs = std::filesystem;

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "settings_store_fuzz: %s\n", what);
  std::abort();
}

constexpr int64_t kStoreApplicationId = 0x4E727354;  // stamped into every settings store's header

enum class Verdict { Empty, Good, Bad, Unknown };

// The first column of the first row of `sql`, or an SQLite error code in `rc`.
std::string first(sqlite3* db, const char* sql, int& rc) {
  sqlite3_stmt* statement = nullptr;
  rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  std::string result;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(statement, 0);
      result = text ? reinterpret_cast<const char*>(text) : "";
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(statement);
  return result;
}

Verdict fromError(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? Verdict::Bad : Verdict::Unknown;
}

// What SQLite alone makes of the store in `dir`: an empty database, a settings store (the stamp,
// schema version 1, one table settings(key TEXT PRIMARY KEY, type INTEGER, value) and nothing
// else, every page readable), something bad, or nothing sure (an error that says nothing of it).
Verdict classify(const fs::path& dir) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2((dir / "settings.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close(db);
    return fromError(rc);
  }
  sqlite3_extended_result_codes(db, 1);
  Verdict verdict = Verdict::Unknown;
  [&] {
    sqlite3_stmt* statement = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
    std::string answer;
    while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(statement, 0);
      answer += text ? reinterpret_cast<const char*>(text) : "";
      rc = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) {
      verdict = fromError(rc);
      return;
    }
    if (answer != "ok") {
      verdict = Verdict::Bad;
      return;
    }
    const std::string objects =
        first(db, "SELECT count(*) FROM sqlite_master WHERE substr(name, 1, 7) <> 'sqlite_'", rc);
    if (rc != SQLITE_OK) return void(verdict = fromError(rc));
    const std::string id = first(db, "PRAGMA application_id", rc);
    if (rc != SQLITE_OK) return void(verdict = fromError(rc));
    const std::string version = first(db, "PRAGMA user_version", rc);
    if (rc != SQLITE_OK) return void(verdict = fromError(rc));
    if (objects == "0" && id == "0" && version == "0") return void(verdict = Verdict::Empty);
    if (id != std::to_string(kStoreApplicationId) || version != "1" || objects != "1") {
      return void(verdict = Verdict::Bad);
    }
    const std::string layout =
        first(db,
              "SELECT group_concat(name || ':' || type || ':' || pk, ',') FROM "
              "(SELECT name, type, pk FROM pragma_table_info('settings') ORDER BY cid)",
              rc);
    if (rc != SQLITE_OK) return void(verdict = fromError(rc));
    verdict = layout == "key:TEXT:1,type:INTEGER:0,value::0" ? Verdict::Good : Verdict::Bad;
  }();
  sqlite3_close(db);
  return verdict;
}

bool writeFile(const fs::path& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

// Writes settings.db and, when the input holds one, settings.db-wal into `dir`.
void lay(const fs::path& dir, const uint8_t* data, size_t size) {
  size_t walAt = size;
  for (size_t at = 0; at + 4 <= size; at += 512) {
    if (data[at] == 0x37 && data[at + 1] == 0x7f && data[at + 2] == 0x06 &&
        (data[at + 3] & 0xfe) == 0x82) {
      walAt = at;
      break;
    }
  }
  check(writeFile(dir / "settings.db", data, walAt), "cannot write settings.db");
  if (walAt < size)
    check(writeFile(dir / "settings.db-wal", data + walAt, size - walAt), "cannot write the -wal");
}

bool setAside(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().find(".corrupt-") != std::string::npos) return true;
  }
  return false;
}

// Two folders of this process's own, emptied for every input.
struct Folders {
  fs::path store, reading;
  Folders() {
    const fs::path base = fs::path(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") /
                          ("settings_store_fuzz-" + std::to_string(getpid()));
    store = base / "store";
    reading = base / "reading";
  }
  void clear() const {
    std::error_code ignored;
    for (const fs::path& dir : {store, reading}) {
      fs::remove_all(dir, ignored);
      fs::create_directories(dir, ignored);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Folders folders;
  folders.clear();
  lay(folders.store, data, size);
  lay(folders.reading, data, size);
  const Verdict verdict = classify(folders.reading);

  std::unique_ptr<stage::SettingsStore> settings =
      stage::SettingsStore::open(folders.store.string());
  check(settings != nullptr, "no store at all");
  const bool onDisk = !settings->path().empty();
  const bool asideNow = setAside(folders.store);
  if (asideNow) {
    check(verdict != Verdict::Good, "a good store was set aside");
    check(verdict != Verdict::Empty, "an empty database was set aside");
  } else if (onDisk) {
    check(verdict == Verdict::Good || verdict == Verdict::Empty || verdict == Verdict::Unknown,
          "a bad file was taken into use");
  } else {
    check(verdict == Verdict::Unknown, "a file that is plainly good or bad was left for later");
  }
  if (!onDisk) return 0;

  // Read, write, close, open again: what it wrote itself it must take back.
  (void)settings->all();
  (void)settings->getString("rulesMetaResponce", "NULL");
  settings->setBool("soundState", true);
  settings->setInt("adData", 64);
  settings->setString("fuzz", std::string("\0\xff text", 7));
  check(settings->getInt("adData", -1) == 64, "a write did not read back");
  settings.reset();
  std::unique_ptr<stage::SettingsStore> again = stage::SettingsStore::open(folders.store.string());
  check(again && !again->path().empty(), "a store it wrote itself would not open on disk again");
  check(setAside(folders.store) == asideNow, "a store it wrote itself was set aside");
  check(again->getBool("soundState", false) && again->getInt("adData", -1) == 64 &&
            again->getString("fuzz", "") == std::string("\0\xff text", 7),
        "writes were lost across a reopen");
  return 0;
}
