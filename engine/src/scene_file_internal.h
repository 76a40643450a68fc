// Shared by the scene-file parser and loader; not part of the engine's public interface.
#pragma once

#include <functional>
#include <string>

#include "stage/scene_file.h"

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

}  // namespace scene_file_detail
}  // namespace stage
