/*
 * Links a point on the stage to a node and a node to its script path, working both out afresh from
 * the running scene on each call.
 */
#include "player/node_path.h"

#include <vector>

#include "runner/script.h"
#include "runner/target.h"
#include "stage/backend/draw_order.h"
#include "stage/engine.h"
#include "stage/node.h"
#include "stage/scene.h"
#include "stage/scene_runner.h"

namespace desktop {

stage::Node* nodeUnder(stage::Vec2 design) {
  stage::Scene* scene = stage::runner().runningScene();
  if (scene == nullptr) return nullptr;
  std::vector<stage::Node*> order;
  stage::collectDrawOrder(scene, order, true);
  // Walked backwards, so the first hit is the node drawn last.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    stage::Node* node = *it;
    if (node->picture().empty() || node->displayedOpacity() == 0 || !isShown(node)) continue;
    if (node->worldBoundingBox().containsPoint(design)) return node;
  }
  return nullptr;
}

std::optional<std::string> scriptPathOf(const stage::Node* node) {
  std::string path;
  // Stops below the root, whose name is never part of a path; a null node gives nullopt.
  for (const stage::Node* at = node; at != nullptr && at->parent() != nullptr; at = at->parent()) {
    if (at->name().empty()) return std::nullopt;
    path = path.empty() ? at->name() : at->name() + "/" + path;
    Target target;
    std::string error;
    if (!parseTarget(path, target, error) || target.kind != Target::Kind::Path) return std::nullopt;
    // Another node may match first, so the path grows by one ancestor and is tried again.
    if (findTargetNode(target) == node) return path;
  }
  return std::nullopt;
}

}  // namespace desktop
