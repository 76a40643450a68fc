// Reading and writing whole files, for the content tools.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace content {

// The whole of the file at `path`, byte for byte, into `out`; false when it cannot be read.
bool readWhole(const std::filesystem::path& path, std::string& out);

// Writes `size` bytes to a file beside `path`, then renames it to `path`, so that a reader never
// sees half a file. False with the reason in `error` on failure.
bool writeFileAtomically(const std::filesystem::path& path, const void* bytes, size_t size,
                         std::string& error);

}  // namespace content
