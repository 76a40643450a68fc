// Shared by the scene-file parser and loader; not part of the engine's public interface.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "stage/scene_file.h"

struct json_t;

namespace stage {
namespace scene_file_detail {

// Nested files of a tree being checked: the definition a "file" node stands for, or null when it
// is not known (the parser alone never knows).
using NestedLookup = std::function<const SceneFileDef*(const std::string& file)>;

// "scene file 'a.csb': <what>".
std::string fileError(const std::string& file, const std::string& what);

// Checks that every track of `scene`'s timeline names a node of the tree built from `scene` (and
// a sprite for picture tracks), looking into nested files through `lookup`. A path that enters a
// nested file `lookup` does not know is taken on trust. On failure sets `error` (naming `file`
// and the track) and returns false.
bool checkTrackTargets(const SceneFileDef& scene, const std::string& file,
                       const NestedLookup& lookup, std::string& error);

// parseSceneFile's work once the text is a JSON tree: `json` (still the caller's) as a scene
// file's definition, checked as parseSceneFile checks it.
SceneFileResult parseSceneJson(json_t* json, const std::string& fileName);

}  // namespace scene_file_detail

class SlicedJson;

// A scene file parsed into the parse cache a slice of its text at a time (SlicedJson), so that no
// one frame parses a long file whole: what preloadSceneFile does in one call, spread over calls
// of step(). Nested files are not followed; a file that does not parse is left out of the cache
// (and reported by the load that uses it).
class SlicedSceneFile {
 public:
  // Reads `file` through the engine's file search, unless it is in the cache already; a missing
  // or unreadable file leaves nothing to do.
  SlicedSceneFile(const std::string& file, size_t sliceBytes);
  ~SlicedSceneFile();
  SlicedSceneFile(const SlicedSceneFile&) = delete;
  SlicedSceneFile& operator=(const SlicedSceneFile&) = delete;

  // Parses about `sliceBytes` more of the text; the call that parses its end also makes the
  // definition and caches it. Returns false once nothing is left to do.
  bool step();
  // Whether the file is in the parse cache (so far).
  bool cached() const { return cached_; }

 private:
  std::string file_;
  std::string path_;
  std::unique_ptr<SlicedJson> json_;
  bool cached_ = false;
};

}  // namespace stage
