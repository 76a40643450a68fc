// A settings store in a std::map, for tests of code that reads and writes settings keys.
#pragma once

#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "stage/settings_store.h"

// Keeps typed settings in memory behind one mutex. The typed getters and setters all go through
// the private get and set, and a write is stored first and then reported to the one observer, if
// there is one. Readers get copies, so nothing they hold points into the map.
class FakeStore : public stage::SettingsStore {
 public:
  bool getBool(const std::string& key, bool defaultValue = false) const override {
    return get<bool>(key, defaultValue);
  }
  int32_t getInt(const std::string& key, int32_t defaultValue = 0) const override {
    return get<int32_t>(key, defaultValue);
  }
  std::string getString(const std::string& key,
                        const std::string& defaultValue = "") const override {
    return get<std::string>(key, defaultValue);
  }

  void setBool(const std::string& key, bool value) override { set(key, value); }
  void setInt(const std::string& key, int32_t value) override { set(key, value); }
  void setString(const std::string& key, const std::string& value) override { set(key, value); }

  // Copies the entries under the lock; the order by key comes from std::map, and dump relies on
  // it.
  std::vector<stage::SettingEntry> all() const override {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<stage::SettingEntry> entries;
    for (const auto& [key, value] : values_) entries.push_back({key, value});
    return entries;
  }
  std::string path() const override { return ""; }
  void setWriteObserver(WriteObserver observer) override {
    std::lock_guard<std::mutex> lock(mutex_);
    observer_ = std::move(observer);
  }

  // Drops the values but keeps the observer, which is not told.
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    values_.clear();
  }

  // Every entry as "key=bool:true key=int:5 key=string:NULL", sorted by key; "" when empty.
  std::string dump() const {
    std::ostringstream out;
    for (const stage::SettingEntry& entry : all()) {
      // Nothing has been written before the first entry, so the space goes only between entries: a
      // = true and b = 5 give "a=bool:true b=int:5".
      if (out.tellp() > 0) out << ' ';
      out << entry.key << '=';
      if (const bool* b = std::get_if<bool>(&entry.value)) {
        out << "bool:" << (*b ? "true" : "false");
      } else if (const int32_t* i = std::get_if<int32_t>(&entry.value)) {
        out << "int:" << *i;
      } else {
        out << "string:" << std::get<std::string>(entry.value);
      }
    }
    return out.str();
  }

 private:
  template <typename T>
  T get(const std::string& key, const T& defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    // Types are not converted: a key stored as the int 5 and read with getBool gives the default,
    // just as a missing key does.
    const T* value = std::get_if<T>(&it->second);
    return value != nullptr ? *value : defaultValue;
  }

  void set(const std::string& key, stage::SettingValue value) {
    WriteObserver observer;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      values_[key] = value;
      // The observer is copied under the lock and called after it is released. std::mutex is not
      // recursive, so an observer that read a setting while the lock was held would hang. It is
      // called even when the value has not changed.
      observer = observer_;
    }
    if (observer) observer(key, value);
  }

  // Mutable because the const readers must lock it too.
  mutable std::mutex mutex_;
  std::map<std::string, stage::SettingValue> values_;
  WriteObserver observer_;
};
