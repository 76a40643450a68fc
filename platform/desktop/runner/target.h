// Finding a script target on the stage.
#pragma once

#include <optional>

#include "runner/script.h"
#include "stage/geometry.h"

namespace stage {
class Node;
}

namespace desktop {

// The node a path or picture target names in the running scene, or null (also for a point
// target, and when no scene runs).
//   Path: the first name is looked up depth-first in the running scene (children in draw order);
//     a first name ending in ".csb" stands for the root of the tree loaded from that scene file
//     that is on the stage (the most recently loaded one). Each further name is a direct child.
//   Picture: of the nodes that are visible (they and all their ancestors) and show the picture,
//     the one drawn last, i.e. on top.
stage::Node* findTargetNode(const Target& target);

// Whether `node` and all its ancestors are visible.
bool isShown(const stage::Node* node);

// The design point a touch on `target` goes to: the point itself, or the centre of the node's
// bounding box in world space. Empty when the node is not found.
std::optional<stage::Vec2> targetPoint(const Target& target);

}  // namespace desktop
