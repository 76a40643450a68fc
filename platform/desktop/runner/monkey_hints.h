// What the game draws a child's eye to: the nodes it pulses, blinks, shakes or scales in place,
// and what its pointing hand points at. The monkey looks at the stage once an event and prefers
// these nodes for its taps and for the tools it picks up.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "stage/geometry.h"

namespace stage {
class Node;
}

namespace desktop {

class HintWatch {
 public:
  // Looks at the drawn nodes of `scene` (visible, in draw order) as they are now; `tick` counts
  // the looks. A node whose look (scale, rotation, opacity, size) changes, or that jiggles or
  // reappears, while it stays about where it was, is hinted for the next few looks.
  void observe(const std::vector<stage::Node*>& drawn, const stage::Node* scene);
  // Forgets everything (a new launch).
  void clear();

  // The hinted nodes drawn now, small enough to be a tool or a button, in draw order.
  const std::vector<stage::Node*>& hinted() const { return hinted_; }
  // The nodes under the pointing hand (a node named "hand" and what it holds aside), topmost
  // last; empty when no hand is shown.
  const std::vector<stage::Node*>& pointedAt() const { return pointed_; }

 private:
  struct Seen {
    std::weak_ptr<stage::Node> node;  // to tell a node from a later one at the same address
    stage::Vec2 anchor;               // where it settled
    stage::Rect box;
    float scaleX = 1, scaleY = 1, rotation = 0;
    int opacity = 255;
    int64_t lastSeen = 0;
    int64_t lastChange = -1000;
    int64_t arrivedAt = -1000;

    // Takes in how `node` looks now (its box on the screen `at`), at look `tick`.
    void record(const stage::Node& node, const stage::Rect& at, int64_t tick);
  };

  int64_t tick_ = 0;
  std::unordered_map<const stage::Node*, Seen> seen_;
  std::vector<stage::Node*> hinted_;
  std::vector<stage::Node*> pointed_;
};

}  // namespace desktop
