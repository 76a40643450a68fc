// Where FileSearch reads the asset files from: by default the filesystem; on a phone the app's
// assets inside its package, read through the platform (see platform/jni's NativeAssets).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace stage {

// `path` is what FileSearch made of a content name: the asset root (possibly "") joined with
// the name or with a search path and the name, '/'-separated, already checked to stay inside
// the root. Implementations must be safe to call from any thread.
class FileSource {
 public:
  virtual ~FileSource() = default;

  // Whether `path` names a regular file (not a folder).
  virtual bool isFile(const std::string& path) const = 0;
  // The whole file into `out` (replaced); false, with `out` empty, when it cannot be read.
  virtual bool read(const std::string& path, std::vector<uint8_t>& out) const = 0;
  // Whether paths are filesystem paths that other code (decoders, players) may open itself.
  virtual bool onFilesystem() const { return false; }
};

}  // namespace stage
