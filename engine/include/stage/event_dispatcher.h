// The event dispatcher delivers touches, keys and accelerations to registered listeners.
//
// Order: fixed-priority listeners with priority < 0 (lowest first), then scene-graph listeners
// (the node drawn on top first: higher global z-order, then later in draw order), then fixed
// priority > 0 (lowest first). Scene-graph listeners of nodes that are not running get nothing;
// a listener's node being destroyed removes the listener.
//
// Removal is safe at any time, also from inside a handler: a removed listener gets nothing more,
// not even from the dispatch under way. Removing an unknown or already removed id does nothing.
// Removing one listener, or the listeners of one node, takes constant time on average (besides
// that node's own listeners), so tearing down a tree of n nodes with listeners is linear in n.
#pragma once

#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "stage/events.h"

namespace stage {

class Node;

class EventDispatcher {
 public:
  // Scene-graph priority: ordered by `node`'s place in the drawing. `node` must not be null.
  ListenerId addTouchListener(TouchListener listener, Node* node);
  // Fixed priority (not 0). Lower values are served first. With an `owner`, the listener is
  // removed when the owner is destroyed (it is served whether or not the owner is running).
  ListenerId addTouchListenerWithPriority(TouchListener listener, int fixedPriority,
                                          const Node* owner = nullptr);
  ListenerId addKeyListener(KeyListener listener, Node* node);
  ListenerId addKeyListenerWithPriority(KeyListener listener, int fixedPriority,
                                        const Node* owner = nullptr);
  ListenerId addAccelerationListener(AccelerationListener listener, Node* node);

  void removeListener(ListenerId id);
  // Removes every listener of `node`.
  void removeListenersForNode(const Node* node);
  // Removes every listener; the dispatch under way (if any) delivers nothing more.
  void removeAllListeners();
  size_t listenerCount() const;

  // Touch input in design coordinates. A begin for an id that is already down is ignored;
  // moves, ends and cancels of a touch that no listener claimed are ignored.
  void touchBegan(int id, Vec2 location);
  void touchMoved(int id, Vec2 location);
  void touchEnded(int id, Vec2 location);
  void touchCancelled(int id, Vec2 location);
  // Whether touch `id` is down and some listener claimed it when it began.
  bool touchClaimed(int id) const { return touches_.count(id) != 0; }
  // Forgets every touch in progress without telling anyone (used when input is cut off).
  void forgetTouches() { touches_.clear(); }

  void keyPressed(KeyCode code);
  void keyReleased(KeyCode code);
  void acceleration(const Acceleration& a);

  // Whether the device accelerometer is on (acceleration events are delivered only then).
  void setAccelerometerEnabled(bool on) { accelerometer_ = on; }
  bool accelerometerEnabled() const { return accelerometer_; }

  // The root whose draw order gives the scene-graph priority (the scene runner sets it).
  void setPriorityRoots(std::vector<Node*> roots) { roots_ = std::move(roots); }

 private:
  enum class Kind { Touch, Key, Acceleration };
  struct Entry {
    using KindType = Kind;
    ListenerId id = 0;
    Kind kind = Kind::Touch;
    Node* node = nullptr;
    const Node* owner = nullptr;
    int fixedPriority = 0;
    uint64_t arrival = 0;
    bool removed = false;
    TouchListener touch;
    KeyListener key;
    AccelerationListener accel;
  };
  using EntryPtr = std::shared_ptr<Entry>;
  struct TouchState {
    Touch touch;
    std::vector<EntryPtr> claimedBy;
  };

  ListenerId add(EntryPtr entry);
  std::vector<EntryPtr> ordered(Kind kind) const;
  bool deliverable(const Entry& e) const;
  void endTouch(int id, Vec2 location, bool cancelled);
  // Marks `e` removed and drops it from the indexes; it leaves `entries_` at the next compaction.
  void markRemoved(const EntryPtr& e);
  void unindexNode(const Node* key, ListenerId id);
  void compact();

  std::vector<EntryPtr> entries_;
  std::unordered_map<ListenerId, EntryPtr> byId_;
  // Live entries by the node that serves them (scene graph) or owns them (fixed priority).
  std::unordered_map<const Node*, std::unordered_set<ListenerId>> byNode_;
  size_t removedInEntries_ = 0;
  std::map<int, TouchState> touches_;
  std::vector<Node*> roots_;
  ListenerId nextId_ = 1;
  uint64_t nextArrival_ = 0;
  int dispatchDepth_ = 0;
  bool accelerometer_ = false;
};

}  // namespace stage
