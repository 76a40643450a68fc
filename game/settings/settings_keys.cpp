/*
 * Passes typed keys to the settings store, handing over the key's own fallback on each read.
 */
#include "settings/settings_keys.h"

#include "stage/settings_store.h"

namespace keys {

// The result points into the constant table, so it stays valid for the whole run and is not to be
// freed. Number 14, for example, matches no entry and gives null.
const BoolKey* videoViewedKey(int number) {
  for (const VideoViewedKey& entry : videoViewed) {
    if (entry.number == number) return &entry.key;
  }
  return nullptr;
}

bool read(const stage::SettingsStore& store, const BoolKey& key) {
  return store.getBool(key.name, key.fallback);
}

int32_t read(const stage::SettingsStore& store, const IntKey& key) {
  return store.getInt(key.name, key.fallback);
}

std::string read(const stage::SettingsStore& store, const StringKey& key) {
  return store.getString(key.name, key.fallback);
}

void write(stage::SettingsStore& store, const BoolKey& key, bool value) {
  store.setBool(key.name, value);
}

void write(stage::SettingsStore& store, const IntKey& key, int32_t value) {
  store.setInt(key.name, value);
}

void write(stage::SettingsStore& store, const StringKey& key, const std::string& value) {
  store.setString(key.name, value);
}

// Null is stored as empty text. Without this overload, string literals would pick the deleted
// template.
void write(stage::SettingsStore& store, const StringKey& key, const char* value) {
  store.setString(key.name, value != nullptr ? value : "");
}

}  // namespace keys
