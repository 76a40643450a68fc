/*
 * Wraps the engine's scene and timeline loaders so that callers get a usable object even when
 * loading fails.
 */
#include "shared/scene_files.h"

#include "stage/node.h"
#include "stage/scene_file.h"
#include "stage/sprite.h"
#include "stage/timeline.h"

std::shared_ptr<stage::Node> loadSceneNode(const std::string& file) {
  if (auto root = stage::loadSceneFile(file)) return root;
  return stage::Node::create();  // the loader has reported the failure
}

stage::Timeline* runSceneTimeline(stage::Node* root, const std::string& file) {
  std::unique_ptr<stage::Timeline> timeline = stage::loadTimeline(file);
  // The empty definition has no animations, but it gives callers a timeline they can use without a
  // null check.
  if (!timeline) {
    auto empty = std::make_shared<stage::TimelineDef>();
    timeline = std::make_unique<stage::Timeline>(empty, file);
  }
  return stage::runTimeline(root, std::move(timeline));
}

void playTimeline(stage::Timeline* timeline, const std::string& name, bool loop) {
  timeline->play(name, loop);  // an unknown animation is reported by the timeline
}

void setPicture(stage::Node* node, const std::string& picture) {
  // The cast yields null for a null node or a non-sprite, and the call then does nothing.
  if (auto* sprite = dynamic_cast<stage::Sprite*>(node)) sprite->setPicture(picture);
}
