// Writes the settings store fuzz target's seeds from a store the game has used.
//
//   settings_seed_maker STORE_DIR OUT_DIR
//
// STORE_DIR holds the settings.db a run of the game left (closed: its -wal folded in). OUT_DIR gets
// - closed-store.db: that file as it is;
// - open-store-with-wal.db: the same store while it is open after a few writes, its settings.db
//   followed by its settings.db-wal, as a process killed at that moment leaves them.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "stage/settings_store.h"

namespace fs = std::filesystem;

namespace {

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: settings_seed_maker STORE_DIR OUT_DIR\n");
    return 64;
  }
  const fs::path store = fs::path(argv[1]) / "settings.db";
  const fs::path out = argv[2];
  const std::string closed = readBytes(store);
  if (closed.empty()) {
    std::fprintf(stderr, "settings_seed_maker: no store at %s\n", store.c_str());
    return 1;
  }
  std::error_code error;
  fs::create_directories(out, error);
  if (!writeBytes(out / "closed-store.db", closed)) return 1;

  const fs::path work = out / ".work";
  fs::remove_all(work, error);
  fs::create_directories(work, error);
  if (!writeBytes(work / "settings.db", closed)) return 1;
  {
    std::unique_ptr<stage::SettingsStore> settings = stage::SettingsStore::open(work.string());
    if (!settings || settings->path().empty()) {
      std::fprintf(stderr, "settings_seed_maker: cannot open the copy\n");
      return 1;
    }
    // What a player changes: the sound toggle, a banner height, a promotion text.
    settings->setBool("soundState", false);
    settings->setInt("adData", 50);
    settings->setString("rulesMetaResponce", "{\"ads\":[]}");
    const std::string wal = readBytes(work / "settings.db-wal");
    if (wal.empty()) {
      std::fprintf(stderr, "settings_seed_maker: the open store has no -wal\n");
      return 1;
    }
    if (!writeBytes(out / "open-store-with-wal.db", readBytes(work / "settings.db") + wal))
      return 1;
  }
  fs::remove_all(work, error);
  return 0;
}
