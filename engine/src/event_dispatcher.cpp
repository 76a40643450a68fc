/*
 * Keeps the listeners for touches, keys and acceleration and calls them in a set order when input
 * arrives. A listener is one shared entry, held in entries_ and found by id through byId_ and by
 * node or owner through byNode_. Each event walks its own copy of the entries it concerns with
 * dispatchDepth_ raised, so handlers may add or remove listeners meanwhile: removal only marks the
 * entry, and compact sweeps later. A touch that some listener claims is remembered in touches_,
 * and its later moves and end go to the claimants alone.
 */
#include "stage/event_dispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "stage/backend/draw_order.h"
#include "stage/node.h"

namespace stage {

ListenerId EventDispatcher::add(EntryPtr entry) {
  entry->id = nextId_++;
  entry->arrival = nextArrival_++;
  entries_.push_back(entry);
  byId_.emplace(entry->id, entry);
  // The index lets removeListenersForNode find a node's listeners without a walk through entries_.
  // A listener with neither node nor owner can be removed only by its id or together with all the
  // others.
  if (const Node* key = entry->node ? entry->node : entry->owner) byNode_[key].insert(entry->id);
  return entry->id;
}

namespace {

// An entry served by `node`'s place in the drawing, or by a fixed priority (node null).
template <typename Entry>
std::shared_ptr<Entry> makeEntry(typename Entry::KindType kind, Node* node, int fixedPriority,
                                 const Node* owner) {
  auto e = std::make_shared<Entry>();
  e->kind = kind;
  e->node = node;
  e->owner = owner;
  e->fixedPriority = fixedPriority;
  return e;
}

}  // namespace

ListenerId EventDispatcher::addTouchListener(TouchListener listener, Node* node) {
  if (!node) return 0;
  auto e = makeEntry<Entry>(Kind::Touch, node, 0, nullptr);
  e->touch = std::move(listener);
  return add(e);
}

ListenerId EventDispatcher::addTouchListenerWithPriority(TouchListener listener, int fixedPriority,
                                                         const Node* owner) {
  // Zero is refused because deliverable and ordered read it as "placed by its node", and this
  // entry has none.
  if (fixedPriority == 0) return 0;
  auto e = makeEntry<Entry>(Kind::Touch, nullptr, fixedPriority, owner);
  e->touch = std::move(listener);
  return add(e);
}

ListenerId EventDispatcher::addKeyListener(KeyListener listener, Node* node) {
  if (!node) return 0;
  auto e = makeEntry<Entry>(Kind::Key, node, 0, nullptr);
  e->key = std::move(listener);
  return add(e);
}

ListenerId EventDispatcher::addKeyListenerWithPriority(KeyListener listener, int fixedPriority,
                                                       const Node* owner) {
  if (fixedPriority == 0) return 0;
  auto e = makeEntry<Entry>(Kind::Key, nullptr, fixedPriority, owner);
  e->key = std::move(listener);
  return add(e);
}

ListenerId EventDispatcher::addAccelerationListener(AccelerationListener listener, Node* node) {
  if (!node) return 0;
  auto e = makeEntry<Entry>(Kind::Acceleration, node, 0, nullptr);
  e->accel = std::move(listener);
  return add(e);
}

// Counts an entry once however often it is marked, which listenerCount relies on. The entry itself
// lives on while a running dispatch or a claimed touch still shares it.
void EventDispatcher::markRemoved(const EntryPtr& e) {
  if (e->removed) return;
  e->removed = true;
  ++removedInEntries_;
  byId_.erase(e->id);
}

void EventDispatcher::unindexNode(const Node* key, ListenerId id) {
  auto it = byNode_.find(key);
  if (it == byNode_.end()) return;
  it->second.erase(id);
  if (it->second.empty()) byNode_.erase(it);
}

// Removed entries leave the list once they make up half of it (never during a dispatch, which
// walks copies of it), so that each removal costs constant time on average.
void EventDispatcher::compact() {
  if (dispatchDepth_ > 0 || removedInEntries_ == 0) return;
  // With 10 entries, the fourth removal leaves the list alone (8 < 10) and the fifth sweeps it (10
  // is not below 10).
  if (removedInEntries_ * 2 < entries_.size()) return;
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [](const EntryPtr& e) { return e->removed; }),
                 entries_.end());
  removedInEntries_ = 0;
}

void EventDispatcher::removeListener(ListenerId id) {
  auto it = byId_.find(id);
  if (it == byId_.end()) return;
  // A copy of the pointer, because markRemoved erases the byId_ slot that `it` stands on.
  const EntryPtr e = it->second;
  if (const Node* key = e->node ? e->node : e->owner) unindexNode(key, id);
  markRemoved(e);
  compact();
}

void EventDispatcher::removeListenersForNode(const Node* node) {
  if (!node) return;
  auto it = byNode_.find(node);
  if (it == byNode_.end()) return;
  // Taken out whole before the loop, so that nothing below changes the set being walked.
  const std::unordered_set<ListenerId> ids = std::move(it->second);
  byNode_.erase(it);
  for (ListenerId id : ids) {
    auto found = byId_.find(id);
    if (found == byId_.end()) continue;
    const EntryPtr e = found->second;
    markRemoved(e);
    e->node = nullptr;  // the node may be dying: never touch it again
    e->owner = nullptr;
  }
  compact();
}

void EventDispatcher::removeAllListeners() {
  for (const EntryPtr& e : entries_) markRemoved(e);
  byNode_.clear();
  compact();
}

size_t EventDispatcher::listenerCount() const {
  return entries_.size() - removedInEntries_;
}

// A fixed priority is served whatever its owner is doing; a listener placed by its node is served
// only while that node is running. The dispatch loops ask again before each call, since an earlier
// handler may have removed the listener or stopped the node.
bool EventDispatcher::deliverable(const Entry& e) const {
  if (e.removed) return false;
  if (e.fixedPriority != 0) return true;
  return e.node && e.node->isRunning();
}

// Lower priority numbers come first: listeners at -5 and -1, then those placed by nodes, then
// those at 3 and 7.
std::vector<EventDispatcher::EntryPtr> EventDispatcher::ordered(Kind kind) const {
  std::vector<EntryPtr> fixedLow, graph, fixedHigh;
  for (const EntryPtr& e : entries_) {
    if (e->kind != kind || !deliverable(*e)) continue;
    if (e->fixedPriority < 0)
      fixedLow.push_back(e);
    else if (e->fixedPriority > 0)
      fixedHigh.push_back(e);
    else
      graph.push_back(e);
  }
  auto byPriority = [](const EntryPtr& a, const EntryPtr& b) {
    if (a->fixedPriority != b->fixedPriority) return a->fixedPriority < b->fixedPriority;
    return a->arrival < b->arrival;
  };
  std::stable_sort(fixedLow.begin(), fixedLow.end(), byPriority);
  std::stable_sort(fixedHigh.begin(), fixedHigh.end(), byPriority);
  // The tree is walked only when there are at least two listeners to compare. Hidden nodes are
  // ranked too, so being invisible does not by itself silence a listener.
  if (graph.size() > 1) {
    std::vector<Node*> order;
    for (Node* root : roots_) collectDrawOrder(root, order, false);
    std::unordered_map<const Node*, size_t> rank;
    for (size_t i = 0; i < order.size(); ++i) rank[order[i]] = i;
    // Drawn on top first; listeners of one node by registration order.
    std::stable_sort(graph.begin(), graph.end(), [&](const EntryPtr& a, const EntryPtr& b) {
      // A node under none of the roots counts as rank 0, the bottom of the drawing.
      const size_t ra = rank.count(a->node) ? rank[a->node] : 0;
      const size_t rb = rank.count(b->node) ? rank[b->node] : 0;
      if (ra != rb) return ra > rb;
      return a->arrival < b->arrival;
    });
  }
  std::vector<EntryPtr> all = std::move(fixedLow);
  all.insert(all.end(), graph.begin(), graph.end());
  all.insert(all.end(), fixedHigh.begin(), fixedHigh.end());
  return all;
}

void EventDispatcher::touchBegan(int id, Vec2 location) {
  // A second start for a claimed touch still under way is dropped.
  if (touches_.count(id)) return;
  TouchState state;
  state.touch.id = id;
  state.touch.location = state.touch.startLocation = state.touch.previousLocation = location;
  ++dispatchDepth_;
  for (const EntryPtr& e : ordered(Kind::Touch)) {
    if (!deliverable(*e) || !e->touch.onTouchBegan) continue;
    if (e->touch.onTouchBegan(state.touch)) {
      state.claimedBy.push_back(e);
      // Without swallowing, the touch goes on to the next listeners, and several may claim it.
      if (e->touch.swallowTouches) break;
    }
  }
  --dispatchDepth_;
  // An unclaimed touch is not stored, so its moves and its end find nothing and return at once.
  if (!state.claimedBy.empty()) touches_[id] = std::move(state);
  compact();
}

void EventDispatcher::touchMoved(int id, Vec2 location) {
  auto it = touches_.find(id);
  if (it == touches_.end()) return;
  it->second.touch.previousLocation = it->second.touch.location;
  it->second.touch.location = location;
  // Copies, because a handler may end this very touch and erase the state `it` points to.
  const Touch touch = it->second.touch;
  const std::vector<EntryPtr> claimed = it->second.claimedBy;
  ++dispatchDepth_;
  for (const EntryPtr& e : claimed) {
    if (deliverable(*e) && e->touch.onTouchMoved) e->touch.onTouchMoved(touch);
  }
  --dispatchDepth_;
  compact();
}

void EventDispatcher::endTouch(int id, Vec2 location, bool cancelled) {
  auto it = touches_.find(id);
  if (it == touches_.end()) return;
  Touch touch = it->second.touch;
  touch.previousLocation = touch.location;
  touch.location = location;
  const std::vector<EntryPtr> claimed = std::move(it->second.claimedBy);
  // Forgotten before the handlers run, so one of them may start a new touch under the same id.
  touches_.erase(it);
  ++dispatchDepth_;
  for (const EntryPtr& e : claimed) {
    if (!deliverable(*e)) continue;
    auto& handler = cancelled ? e->touch.onTouchCancelled : e->touch.onTouchEnded;
    if (handler) handler(touch);
  }
  --dispatchDepth_;
  compact();
}

void EventDispatcher::touchEnded(int id, Vec2 location) {
  endTouch(id, location, false);
}
void EventDispatcher::touchCancelled(int id, Vec2 location) {
  endTouch(id, location, true);
}

// Keys are not claimed: a listener that handles the press cannot keep it from the ones after it.
void EventDispatcher::keyPressed(KeyCode code) {
  ++dispatchDepth_;
  for (const EntryPtr& e : ordered(Kind::Key)) {
    if (deliverable(*e) && e->key.onKeyPressed) e->key.onKeyPressed(code);
  }
  --dispatchDepth_;
  compact();
}

void EventDispatcher::keyReleased(KeyCode code) {
  ++dispatchDepth_;
  for (const EntryPtr& e : ordered(Kind::Key)) {
    if (deliverable(*e) && e->key.onKeyReleased) e->key.onKeyReleased(code);
  }
  --dispatchDepth_;
  compact();
}

void EventDispatcher::acceleration(const Acceleration& a) {
  if (!accelerometer_) return;
  ++dispatchDepth_;
  for (const EntryPtr& e : ordered(Kind::Acceleration)) {
    if (deliverable(*e) && e->accel.onAcceleration) e->accel.onAcceleration(a);
  }
  --dispatchDepth_;
  compact();
}

}  // namespace stage
