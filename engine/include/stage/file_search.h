// Finds content files under the asset root.
//
// A content name such as "1st scene/popup 1.mp3" is looked up first directly under the root, then
// under each search path (a folder relative to the root) in the order the paths were added; the
// first regular file found wins. A picture the pack stores once for several names (its picture
// index lists the name as sharing another's file, picture_index.h) is found, at the place of the
// search where its name would be, as the file it shares. Names that would leave the root are
// refused. Thread-safe.
//
// The picture index lists every picture of the pack (the content builder writes it with them), so
// a ".png" name it lists at one of the places is found from the index alone, at the first such
// place, without asking the source whether the file is there: a scene build resolves a couple of
// hundred new picture names, each otherwise a probe per place (a stat, or on a phone a call into
// the packaged assets). A name the index lists nowhere is probed as any other file.
//
// The files are read through a FileSource: the filesystem unless another one is set (a phone's
// packaged assets), in which case the resolved "paths" are names inside that source.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "stage/picture_index.h"

namespace stage {

class FileSource;

class FileSearch {
 public:
  // `root` is the asset root directory; "" means the current directory.
  explicit FileSearch(std::string root = "");

  FileSearch(const FileSearch&) = delete;
  FileSearch& operator=(const FileSearch&) = delete;

  // Replaces the asset root (trailing slashes dropped) and clears the cache.
  void setRoot(std::string root);
  std::string root() const;

  // Appends a folder, relative to the root, to search after the root itself; a path already
  // present is ignored. A path that would leave the root is refused and logged under "files".
  // Clears the cache.
  void addSearchPath(const std::string& path);
  // The search paths in the order they are tried (the root, always tried first, is not listed).
  std::vector<std::string> searchPaths() const;

  // The full filesystem path of the first existing regular file among root/name and
  // root/<search path>/name (a name sharing another's file counting as that file), or "" when
  // there is none. Has no side effects on a miss; a refused
  // name (see isSafeName) is logged under "files". Hits are cached until the root or search
  // paths change or clearCache() is called; misses are not cached, so a file added later is found.
  std::string resolve(const std::string& name) const;
  bool exists(const std::string& name) const { return !resolve(name).empty(); }

  // Reads the whole resolved file into `out` (replaced). False, with `out` empty, when the name
  // does not resolve or the file cannot be read.
  bool readText(const std::string& name, std::string& out) const;
  bool readBytes(const std::string& name, std::vector<uint8_t>& out) const;

  // Forgets every cached look-up and the picture index; for callers that know files were moved
  // or deleted.
  void clearCache();

  // The pack's picture index at the root, read through the source on first use after the root,
  // the source or the cache changed; an empty one when there is none, or when it is malformed
  // (then `error`, if given, says why; "" otherwise).
  std::shared_ptr<const PictureIndex> pictureIndex(std::string* error = nullptr) const;

  // Reads through `source` from now on (null: the filesystem again). Clears the cache.
  void setSource(std::shared_ptr<const FileSource> source);
  // Whether resolved paths are filesystem paths (the default source) that may be opened directly.
  bool onFilesystem() const;
  // Reads a path that resolve() returned, through the source.
  bool readResolved(const std::string& path, std::vector<uint8_t>& out) const;
  // The part below the root of a path resolve() returned (what was joined to the root); "" for
  // a path not under the root.
  std::string underRoot(const std::string& path) const;

  // True when `name` stays inside the root: not empty, no NUL, not absolute (leading '/' or '\'),
  // and no path component equal to ".." (components are split on both '/' and '\').
  static bool isSafeName(const std::string& name);

 private:
  std::string joinRoot(const std::string& relative) const;
  // The path of `relative` (a place of the search) as `index` lists it, or "" when unlisted.
  std::string indexed(const PictureIndex& index, const std::string& relative) const;
  // The picture index, read on first use; call with mutex_ held.
  const PictureIndex& pictureIndexLocked() const;
  // Forgets the cached look-ups and the index; call with mutex_ held.
  void forgetLocked();

  mutable std::mutex mutex_;
  std::shared_ptr<const FileSource> source_;  // never null
  std::string root_;
  std::vector<std::string> searchPaths_;
  mutable std::unordered_map<std::string, std::string> cache_;
  mutable std::shared_ptr<const PictureIndex> pictureIndex_;  // null until read
  mutable std::string pictureIndexError_;
};

}  // namespace stage
