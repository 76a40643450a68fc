// Nodes as a runner script names them (platform/desktop/RUNNER.md, targets): which node is under
// a point of the stage, and the shortest path that a script's target resolves back to it.
#pragma once

#include <optional>
#include <string>

#include "stage/geometry.h"

namespace stage {
class Node;
}

namespace desktop {

// The node drawn on top at `design` in the running scene: of the shown nodes (they and every
// ancestor visible, opacity above 0) that show a picture and whose world bounding box holds the
// point, the last in draw order. Null when there is none.
stage::Node* nodeUnder(stage::Vec2 design);

// The shortest path of names, from `node` up, that the runner's target look-up resolves to
// `node` itself ("baby1/centerBone_0"); nullopt when none does (a nameless node, names that
// repeat where the look-up finds another first, a name that reads as coordinates).
std::optional<std::string> scriptPathOf(const stage::Node* node);

}  // namespace desktop
