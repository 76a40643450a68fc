// Loading the game's scene files: a node tree and its timeline, with the inert stand-ins the
// game relies on when content is bad (in strict mode the engine fails loudly instead).
#pragma once

#include <memory>
#include <string>

namespace stage {
class Node;
class Timeline;
}  // namespace stage

// A new node tree from `file`; an empty node when the file cannot be loaded.
std::shared_ptr<stage::Node> loadSceneNode(const std::string& file);
// Loads the timeline of `file` and runs it on `root`; a timeline without animations when the
// file has none or cannot be loaded (never null).
stage::Timeline* runSceneTimeline(stage::Node* root, const std::string& file);
// Plays animation `name` of `timeline` once or looping; a missing animation is a content error.
void playTimeline(stage::Timeline* timeline, const std::string& name, bool loop);
// A numbered name of the content: `prefix` and `n` in decimal, no separator ("btn", 3 → "btn3").
inline std::string numbered(const std::string& prefix, int n) {
  return prefix + std::to_string(n);
}
// Shows `picture` on `node` when it is a sprite (a scene file's stand-in for bad content is not).
void setPicture(stage::Node* node, const std::string& picture);
