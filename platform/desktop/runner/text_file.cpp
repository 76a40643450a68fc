/*
 * Reads files in fixed-size blocks, either into one string or as lines handed to a callback, with
 * a size limit in both cases. Both readers loop on readBlock until it returns 0, which means the
 * end or an error; `failed` tells which and has to start false. Line by line, the callback may
 * already have received lines when a later one fails. FilePtr closes the file on every return
 * path.
 */
#include "runner/text_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace desktop {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr openForReading(const std::string& path, std::string& error) {
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) error = std::strerror(errno);
  return file;
}

// Reads the next block of `file` into `buffer`; 0 at the end, or after a read error (with
// `error` set and `failed` true).
size_t readBlock(std::FILE* file, char* buffer, size_t size, bool& failed, std::string& error) {
  const size_t got = std::fread(buffer, 1, size, file);
  if (got == 0 && std::ferror(file) != 0) {
    failed = true;
    error = std::strerror(errno);
  }
  return got;
}

constexpr size_t kBlockBytes = 65536;

}  // namespace

std::optional<std::string> readWholeFile(const std::string& path, size_t limit,
                                         std::string& error) {
  FilePtr file = openForReading(path, error);
  if (!file) return std::nullopt;
  std::string text;
  char buffer[kBlockBytes];
  bool failed = false;
  while (const size_t got = readBlock(file.get(), buffer, sizeof buffer, failed, error)) {
    // Checked before appending, so `text` never grows past the limit; a file of exactly `limit`
    // bytes is accepted.
    if (text.size() + got > limit) {
      error = "larger than " + std::to_string(limit) + " bytes";
      return std::nullopt;
    }
    text.append(buffer, got);
  }
  if (failed) return std::nullopt;
  return text;
}

bool forEachLine(const std::string& path, size_t maxLine,
                 const std::function<void(const std::string& line)>& line, std::string& error) {
  FilePtr file = openForReading(path, error);
  if (!file) return false;
  std::string pending;  // the line read so far
  size_t number = 1;
  const auto hand = [&] {
    if (!pending.empty() && pending.back() == '\r') pending.pop_back();
    line(pending);
    pending.clear();
    ++number;
  };
  const auto append = [&](const char* begin, size_t size) {
    if (pending.size() + size > maxLine + 1) {  // one more for a "\r" before the line end
      error = "line " + std::to_string(number) + " is longer than " + std::to_string(maxLine) +
              " bytes";
      return false;
    }
    pending.append(begin, size);
    return true;
  };
  char buffer[kBlockBytes];
  bool failed = false;
  while (const size_t got = readBlock(file.get(), buffer, sizeof buffer, failed, error)) {
    const char* begin = buffer;
    const char* const end = buffer + got;
    while (begin < end) {
      // A line may span blocks: without a newline the remainder of the buffer goes into `pending`
      // and the next block continues it. An empty line appends nothing and is handed on as an
      // empty string.
      const char* newline = static_cast<const char*>(std::memchr(begin, '\n', end - begin));
      if (!append(begin, (newline != nullptr ? newline : end) - begin)) return false;
      if (newline == nullptr) break;
      hand();
      begin = newline + 1;
    }
  }
  if (failed) return false;
  // Hands over a last line that has no newline. After a final newline `pending` is empty and no
  // extra line is reported.
  if (!pending.empty()) hand();
  return true;
}

}  // namespace desktop
