#include "runner/monkey_hints.h"

#include <cmath>

#include "runner/monkey_stage.h"
#include "stage/node.h"

namespace desktop {
namespace {

// A hint lasts this many looks after the node last changed; a node that has just come into view
// (a tool laid out for the next task) is hinted for longer.
constexpr int64_t kHintLooks = 4;
constexpr int64_t kArrivalLooks = 30;
// A node that moves further than this from where it settled is travelling, not jiggling.
constexpr float kJiggle = 40.0f;
// Looks after which a node not drawn is forgotten.
constexpr int64_t kForget = 200;
// The largest a hinted node may be: a background or a character that sways is no hint.
constexpr float kHintArea = 0.1f * kMonkeyWidth * kMonkeyHeight;

bool onScreen(const stage::Rect& box) {
  return box.size.width > 0 && box.size.height > 0 && box.maxX() >= 0 && box.maxY() >= 0 &&
         box.minX() <= kMonkeyWidth && box.minY() <= kMonkeyHeight;
}

bool differs(float a, float b) {
  return std::fabs(a - b) > 1e-3f;
}

bool within(const stage::Node* node, const stage::Node* root) {
  for (const stage::Node* up = node; up != nullptr; up = up->parent()) {
    if (up == root) return true;
  }
  return false;
}

}  // namespace

void HintWatch::Seen::record(const stage::Node& node, const stage::Rect& at, int64_t tick) {
  box = at;
  scaleX = node.scaleX();
  scaleY = node.scaleY();
  rotation = node.rotation();
  opacity = node.opacity();
  lastSeen = tick;
}

void HintWatch::clear() {
  tick_ = 0;
  seen_.clear();
  hinted_.clear();
  pointed_.clear();
}

void HintWatch::observe(const std::vector<stage::Node*>& drawn, const stage::Node* scene) {
  ++tick_;
  hinted_.clear();
  pointed_.clear();
  const stage::Node* hand = nullptr;
  for (stage::Node* node : drawn) {
    if (node == scene) continue;
    if (hand == nullptr && node->name() == "hand") hand = node;
    const stage::Rect box = node->worldBoundingBox();
    if (!onScreen(box) || box.size.width * box.size.height > kHintArea) continue;
    const stage::Vec2 centre = box.center();
    auto found = seen_.find(node);
    if (found == seen_.end() || found->second.node.expired() ||
        found->second.node.lock().get() != node) {
      Seen fresh;
      fresh.node = node->weak_from_this();
      fresh.anchor = centre;
      fresh.record(*node, box, tick_);
      // Present from the scene's first look on, it is scenery; coming later, it arrives.
      if (tick_ > 1) fresh.arrivedAt = tick_;
      seen_[node] = fresh;
      continue;
    }
    Seen& seen = found->second;
    const bool reappeared = seen.lastSeen < tick_ - 1;
    if (reappeared) seen.arrivedAt = tick_;
    if (std::fabs(centre.x - seen.anchor.x) > kJiggle ||
        std::fabs(centre.y - seen.anchor.y) > kJiggle) {
      seen.anchor = centre;  // on its way somewhere
    } else if (reappeared || differs(node->scaleX(), seen.scaleX) ||
               differs(node->scaleY(), seen.scaleY) || differs(node->rotation(), seen.rotation) ||
               node->opacity() != seen.opacity || differs(box.size.width, seen.box.size.width) ||
               differs(box.size.height, seen.box.size.height) ||
               differs(centre.x, seen.box.center().x) || differs(centre.y, seen.box.center().y)) {
      seen.lastChange = tick_;
    }
    seen.record(*node, box, tick_);
    if (tick_ - seen.lastChange <= kHintLooks || tick_ - seen.arrivedAt <= kArrivalLooks)
      hinted_.push_back(node);
  }
  if (hand != nullptr) {
    const stage::Rect at = hand->worldBoundingBox();
    for (stage::Node* node : drawn) {
      if (node == scene || within(node, hand)) continue;
      const stage::Rect box = node->worldBoundingBox();
      if (onScreen(box) && box.size.width * box.size.height <= kHintArea && box.intersectsRect(at))
        pointed_.push_back(node);
    }
  }
  if (tick_ % kForget == 0) {
    for (auto it = seen_.begin(); it != seen_.end();) {
      it = tick_ - it->second.lastSeen > kForget ? seen_.erase(it) : std::next(it);
    }
  }
}

}  // namespace desktop
