// The key-value settings store: bool, 32-bit int and string values under string keys.
//
// A write is acknowledged once it is durable: it then survives the process being killed at any
// moment afterwards, and the file is never left corrupt. (A power cut may take the last
// acknowledged writes back, not the file's integrity: commits are not synced to the disk one by
// one, so that no frame waits for flash.) By default a write is acknowledged when
// the call returns. With deferred commits on (the scene runner turns them on while the frame loop
// runs), the writes made until the next commit() form one transaction, acknowledged when commit()
// returns: the runner commits at the end of every frame step, when the loop stops (background) and
// when it ends, and the store commits when it is destroyed. Reads see every write at once either
// way. A write of the value already stored under the key (same type, same value) writes nothing,
// though the write observer still hears of it. Thread-safe: any thread may read or write; each call
// reads or writes one key. Reads name their own default for an absent key.
// A key holds one value; writing another type under it replaces the value and its type.
// Reading a key stored under another type returns the default.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace stage {

using SettingValue = std::variant<bool, int32_t, std::string>;

struct SettingEntry {
  std::string key;
  SettingValue value;
};

class SettingsStore {
 public:
  // Called after every successful write, on the writing thread, outside the store's lock.
  using WriteObserver = std::function<void(const std::string& key, const SettingValue& value)>;

  // Opens (creating if needed) the store in `directory`, which is created too; null when the
  // directory cannot be had. The store is the SQLite file "settings.db" in `directory`.
  // - A file shown to be bad (not a database, failing its check, some other program's) is logged
  //   and renamed aside, never deleted, to "settings.db.corrupt-<unix time>[-n]" with its
  //   -wal/-shm/-journal files alongside under the same name; a fresh, empty store starts.
  // - A file that cannot be opened now (full disk, read-only file or folder, a -wal that is not a
  //   file, a lock held elsewhere) is left untouched: this run gets an empty in-memory store
  //   (path() ""), and the log says so. So does a fresh store that cannot be created.
  // Everything the open has to say goes to the log under the tag "settings".
  static std::unique_ptr<SettingsStore> open(const std::string& directory);
  // A store kept in memory only (nothing persisted); for tools that need a throwaway store.
  static std::unique_ptr<SettingsStore> openInMemory();
  // The user's data directory for the game: $XDG_DATA_HOME/nursery, else ~/.local/share/nursery.
  // An empty XDG_DATA_HOME counts as unset; without $HOME the password database names the home.
  static std::string defaultDirectory();

  virtual ~SettingsStore() = default;

  virtual bool getBool(const std::string& key, bool defaultValue = false) const = 0;
  virtual int32_t getInt(const std::string& key, int32_t defaultValue = 0) const = 0;
  virtual std::string getString(const std::string& key,
                                const std::string& defaultValue = "") const = 0;

  virtual void setBool(const std::string& key, bool value) = 0;
  virtual void setInt(const std::string& key, int32_t value) = 0;
  virtual void setString(const std::string& key, const std::string& value) = 0;

  // Every stored entry, sorted by key.
  virtual std::vector<SettingEntry> all() const = 0;
  // The path of the store file ("" for an in-memory store).
  virtual std::string path() const = 0;

  // Replaces the write observer (the headless runner traces writes through it).
  virtual void setWriteObserver(WriteObserver observer) = 0;

  // Groups later writes into one transaction until commit() (on), or commits every write by itself
  // (off, the default). Turning it off commits first.
  virtual void setDeferredCommits(bool /*on*/) {}
  // Whether writes wait for commit() now (a store that commits nothing itself: never).
  virtual bool deferredCommits() const { return false; }
  // Makes every write so far durable: one transaction, one sync. Does nothing when none waits.
  virtual void commit() {}
};

}  // namespace stage
