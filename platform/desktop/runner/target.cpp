/*
 * Resolves a parsed target against the scene running at the moment of the call, to a node or to a
 * point. Nothing is cached, so each call searches the stage as it then is. A point target needs no
 * scene; the other kinds give null or an empty result when nothing matches.
 */
#include "runner/target.h"

#include <vector>

#include "stage/backend/draw_order.h"
#include "stage/engine.h"
#include "stage/node.h"
#include "stage/scene.h"
#include "stage/scene_runner.h"

namespace desktop {
namespace {

bool endsWith(const std::string& text, const std::string& tail) {
  // The size check comes first because the subtraction is unsigned and would wrap for a shorter
  // text.
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Whether a root loaded from `sourceFile` answers to `name`: the same name, or a file of that
// name in some folder ("scenes/spa.csb" for "spa.csb").
bool sameSceneFile(const std::string& sourceFile, const std::string& name) {
  // The slash keeps "spa.csb" from matching "scenes/myspa.csb".
  return sourceFile == name || endsWith(sourceFile, "/" + name);
}

// The most recently loaded root of `file` under `node`, depth-first.
void findSceneFileRoot(stage::Node* node, const std::string& file, stage::Node*& best) {
  // `best` carries across the recursion and must start null. The highest serial wins wherever it
  // sits in the tree, and a tie keeps the root met first.
  if (!node->sourceFile().empty() && sameSceneFile(node->sourceFile(), file) &&
      (best == nullptr || node->sourceSerial() > best->sourceSerial())) {
    best = node;
  }
  for (const stage::Node::Ptr& child : node->children()) findSceneFileRoot(child.get(), file, best);
}

stage::Node* findPath(stage::Scene* scene, const std::vector<std::string>& names) {
  stage::Node* node = nullptr;
  if (endsWith(names.front(), ".csb")) {
    findSceneFileRoot(scene, names.front(), node);
  } else {
    node = scene->findDescendant(names.front());
  }
  for (size_t i = 1; node != nullptr && i < names.size(); ++i) {
    node = node->getChildByName(names[i]);
  }
  return node;
}

stage::Node* findPicture(stage::Scene* scene, const std::string& picture) {
  std::vector<stage::Node*> drawn;
  stage::collectDrawOrder(scene, drawn, /*visibleOnly=*/true);
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
    if ((*it)->picture() == picture) return *it;
  }
  return nullptr;
}

}  // namespace

stage::Node* findTargetNode(const Target& target) {
  stage::Scene* scene = stage::runner().runningScene();
  if (scene == nullptr) return nullptr;
  switch (target.kind) {
    case Target::Kind::Path:
      return target.names.empty() ? nullptr : findPath(scene, target.names);
    case Target::Kind::Picture:
      return findPicture(scene, target.picture);
    case Target::Kind::Point:
      return nullptr;
  }
  return nullptr;
}

// The walk ends above the topmost ancestor. A null node gives true, so a failed lookup has to be
// told apart by the caller.
bool isShown(const stage::Node* node) {
  for (; node != nullptr; node = node->parent()) {
    if (!node->isVisible()) return false;
  }
  return true;
}

std::optional<stage::Vec2> targetPoint(const Target& target) {
  if (target.kind == Target::Kind::Point) return target.point;
  const stage::Node* node = findTargetNode(target);
  if (node == nullptr) return std::nullopt;
  return node->worldBoundingBox().center();
}

}  // namespace desktop
