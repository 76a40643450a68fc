/*
 * Moves whole files between disk and memory, holding all of a file's bytes at once and building
 * each new file under a ".partial" name until it is complete.
 */
#include "file_bytes.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace content {

namespace fs = std::filesystem;

bool readWhole(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  // An empty file sets the fail bit on `bytes`, not on `in`, so it reads as an empty string and
  // true.
  bytes << in.rdbuf();
  out = bytes.str();
  return !in.bad();
}

bool writeFileAtomically(const fs::path& path, const void* bytes, size_t size, std::string& error) {
  fs::path partial = path;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (out) out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    // The flush brings out errors, such as a full disk, that the destructor would swallow.
    if (!out || !out.flush()) {
      error = "cannot write " + partial.string();
      std::error_code ignored;
      fs::remove(partial, ignored);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(partial, path, ec);
  if (ec) {
    error = "cannot rename " + partial.string() + " to " + path.string() + ": " + ec.message();
    fs::remove(partial, ec);
    return false;
  }
  return true;
}

}  // namespace content
