/*
 * Turns asset names into paths under one root and reads the files through a replaceable source,
 * the plain filesystem by default. resolve checks the name, then consults the cache, the index for
 * pictures, and the source, trying the name directly under the root before the search paths in
 * turn. readText and readBytes build on resolve and readResolved. One mutex guards the source,
 * root, search paths, cache and index; the methods ending in Locked, and joinRoot and indexed,
 * expect the caller to hold it.
 */
#include "stage/file_search.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "stage/file_source.h"
#include "stage/log.h"

namespace stage {
namespace {

// A lone slash survives, so the filesystem root does not turn into an empty string.
std::string trimTrailingSlashes(std::string path) {
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  return path;
}

// The match is case-sensitive, and a bare ".png" does not count.
bool endsWithPng(const std::string& name) {
  static const std::string png = ".png";
  return name.size() > png.size() && name.compare(name.size() - png.size(), png.size(), png) == 0;
}

bool isRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Printable form of a refused name for the log (a NUL would cut the line short).
std::string printable(const std::string& name) {
  std::string out;
  for (char c : name) out += (c == '\0') ? std::string("\\0") : std::string(1, c);
  return out;
}

template <typename Container>
bool readWholeFile(const std::string& path, Container& out) {
  out.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buffer[64 * 1024];
  bool ok = true;
  for (;;) {
    const size_t n = std::fread(buffer, 1, sizeof buffer, f);
    out.insert(out.end(), buffer, buffer + n);
    // A short read means the end or an error, and ferror tells which. A file of exactly 65536
    // bytes takes a second round that reads 0 bytes.
    if (n < sizeof buffer) {
      ok = !std::ferror(f);
      break;
    }
  }
  std::fclose(f);
  // After an error the caller gets no half-read content.
  if (!ok) out.clear();
  return ok;
}

class FilesystemSource final : public FileSource {
 public:
  bool isFile(const std::string& path) const override { return isRegularFile(path); }
  bool read(const std::string& path, std::vector<uint8_t>& out) const override {
    return readWholeFile(path, out);
  }
  bool onFilesystem() const override { return true; }
};

std::shared_ptr<const FileSource> filesystem() {
  static const std::shared_ptr<const FileSource> source = std::make_shared<FilesystemSource>();
  return source;
}

}  // namespace

FileSearch::FileSearch(std::string root)
    : source_(filesystem()), root_(trimTrailingSlashes(std::move(root))) {}

void FileSearch::setSource(std::shared_ptr<const FileSource> source) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Null brings the filesystem back. Cached paths were found through the former source, so they
  // are forgotten too.
  source_ = source ? std::move(source) : filesystem();
  forgetLocked();
}

bool FileSearch::onFilesystem() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return source_->onFilesystem();
}

bool FileSearch::readResolved(const std::string& path, std::vector<uint8_t>& out) const {
  out.clear();
  std::shared_ptr<const FileSource> source;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The copy keeps this source alive if setSource replaces it meanwhile, and lets the read
    // itself run without the lock.
    source = source_;
  }
  return !path.empty() && source->read(path, out);
}

void FileSearch::setRoot(std::string root) {
  std::lock_guard<std::mutex> lock(mutex_);
  root_ = trimTrailingSlashes(std::move(root));
  forgetLocked();
}

std::string FileSearch::root() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return root_;
}

void FileSearch::addSearchPath(const std::string& path) {
  const std::string trimmed = trimTrailingSlashes(path);
  if (!isSafeName(trimmed)) {
    logf("files", "refused search path '%s': it leaves the asset root", printable(path).c_str());
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // A path added twice keeps its first place in the search order.
  if (std::find(searchPaths_.begin(), searchPaths_.end(), trimmed) != searchPaths_.end()) return;
  searchPaths_.push_back(trimmed);
  forgetLocked();
}

std::vector<std::string> FileSearch::searchPaths() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return searchPaths_;
}

void FileSearch::clearCache() {
  std::lock_guard<std::mutex> lock(mutex_);
  forgetLocked();
}

void FileSearch::forgetLocked() {
  cache_.clear();
  pictureIndex_.reset();
  pictureIndexError_.clear();
}

// Reads the index at the first need and keeps the result. A file that cannot be read leaves a
// default index in place, so it is not tried again until forgetLocked. Use the reference only
// while holding the lock, since forgetLocked may free what it refers to.
const PictureIndex& FileSearch::pictureIndexLocked() const {
  if (!pictureIndex_) {
    std::vector<uint8_t> bytes;
    PictureIndex index;
    pictureIndexError_.clear();
    if (source_->read(joinRoot(kPictureIndexName), bytes)) {
      index = PictureIndex::parse(std::string(bytes.begin(), bytes.end()), pictureIndexError_);
    }
    pictureIndex_ = std::make_shared<const PictureIndex>(std::move(index));
  }
  return *pictureIndex_;
}

std::shared_ptr<const PictureIndex> FileSearch::pictureIndex(std::string* error) const {
  std::lock_guard<std::mutex> lock(mutex_);
  pictureIndexLocked();
  if (error) *error = pictureIndexError_;
  // Shared ownership, so the caller's index outlives a later forgetLocked.
  return pictureIndex_;
}

bool FileSearch::isSafeName(const std::string& name) {
  if (name.empty()) return false;
  if (name.find('\0') != std::string::npos) return false;
  if (name.front() == '/' || name.front() == '\\') return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    // Whole parts are compared: "ui/../a" is refused, "a..b" is not.
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

std::string FileSearch::joinRoot(const std::string& relative) const {
  if (root_.empty()) return relative;
  if (root_.back() == '/') return root_ + relative;
  return root_ + "/" + relative;
}

std::string FileSearch::underRoot(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (root_.empty()) return path;
  // The slash belongs to the prefix: with root "assets", "assets/ui/a.png" gives "ui/a.png", while
  // "assets2/a.png" gives an empty string.
  const std::string prefix = root_.back() == '/' ? root_ : root_ + "/";
  return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : "";
}

std::string FileSearch::indexed(const PictureIndex& index, const std::string& relative) const {
  // A name listed as sharing a file yields that file's path, even if the name also has an entry of
  // its own.
  if (const std::string* shared = index.sharedFile(relative)) return joinRoot(*shared);
  return index.find(relative) ? joinRoot(relative) : std::string();
}

std::string FileSearch::resolve(const std::string& name) const {
  if (!isSafeName(name)) {
    logf("files", "refused file name '%s': it leaves the asset root", printable(name).c_str());
    return "";
  }
  // The probes run under the lock: they are a handful of stat calls, and holding the lock keeps
  // a concurrent setRoot/addSearchPath from caching a result computed for the old paths.
  std::lock_guard<std::mutex> lock(mutex_);
  auto cached = cache_.find(name);
  if (cached != cache_.end()) return cached->second;

  // A picture the pack's index lists at one of the places is found there without asking the
  // source (each probe is a stat, or on a phone a call into the packaged assets).
  if (endsWithPng(name)) {
    const PictureIndex& index = pictureIndexLocked();
    if (index.size() > 0) {
      std::string found = indexed(index, name);
      for (size_t i = 0; found.empty() && i < searchPaths_.size(); ++i) {
        found = indexed(index, searchPaths_[i] + "/" + name);
      }
      if (!found.empty()) return cache_.emplace(name, found).first->second;
    }
  }
  // A file of its own under the name, else the file the name shares; the index is read only when
  // the first place misses.
  auto probe = [&](const std::string& relative) -> std::string {
    std::string candidate = joinRoot(relative);
    if (source_->isFile(candidate)) return candidate;
    if (const std::string* shared = pictureIndexLocked().sharedFile(relative)) {
      candidate = joinRoot(*shared);
      if (source_->isFile(candidate)) return candidate;
    }
    return "";
  };
  std::string found = probe(name);
  for (size_t i = 0; found.empty() && i < searchPaths_.size(); ++i) {
    found = probe(searchPaths_[i] + "/" + name);
  }
  // Only finds are cached, so a missing file is looked for again on each call and can be found
  // once it appears.
  if (!found.empty()) cache_.emplace(name, found);
  return found;
}

bool FileSearch::readText(const std::string& name, std::string& out) const {
  out.clear();
  std::vector<uint8_t> bytes;
  if (!readBytes(name, bytes)) return false;
  out.assign(bytes.begin(), bytes.end());
  return true;
}

bool FileSearch::readBytes(const std::string& name, std::vector<uint8_t>& out) const {
  out.clear();
  // A name that does not resolve gives an empty path, which readResolved answers with false. Both
  // calls take the lock themselves, so this must not run with it held.
  return readResolved(resolve(name), out);
}

}  // namespace stage
