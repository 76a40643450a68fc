// Reading a whole file, for the content tools.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace content {

// The whole of the file at `path`, byte for byte, into `out`; false when it cannot be read.
inline bool readWhole(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  out = bytes.str();
  return !in.bad();
}

}  // namespace content
