/*
 * Keeps the scene tree and, for each node, its lifecycle, transform, actions and timers. A parent
 * owns its children through shared pointers, while a child points back with a plain pointer that
 * is cleared on detaching. Entering and leaving spread from parent to children, and running_
 * decides whether an added child enters at once. Hooks, actions and callbacks may change the tree
 * or lists being walked, so the walks use snapshots, or mark entries as removed and erase them
 * once the outermost walk ends.
 */
#include "stage/node.h"

#include <algorithm>
#include <cmath>

#include "stage/diagnostics.h"
#include "stage/engine.h"
#include "stage/event_dispatcher.h"
#include "stage/scene.h"
#include "stage/scheduler.h"
#include "step_time.h"

namespace stage {

Node::Node() = default;

Node::~Node() {
  // A child may outlive this node through another shared pointer, so its back pointer must not be
  // left dangling.
  for (const Ptr& child : children_) child->parent_ = nullptr;
  // A node can be destroyed after the engine is gone, when there is no dispatcher left to ask.
  if (Engine::alive()) events().removeListenersForNode(this);
}

Node::Ptr Node::create() {
  return make<Node>();
}

// --- lifecycle ---------------------------------------------------------------------------------

void Node::onEnter() {
  // Set before the children enter, so that a child added by a hook enters inside addChild; the
  // running_ test below then skips it if it is met again.
  running_ = true;
  // A snapshot: a child's hook may add or remove siblings.
  const std::vector<Ptr> snapshot = children();
  for (const Ptr& child : snapshot) {
    // The parent test skips a child that an earlier sibling's hook has moved or removed.
    if (child->parent_ == this && !child->running_) child->onEnter();
  }
}

void Node::onEnterTransitionDidFinish() {
  const std::vector<Ptr> snapshot = children();
  for (const Ptr& child : snapshot) {
    if (child->parent_ == this && child->running_) child->onEnterTransitionDidFinish();
  }
}

void Node::onExit() {
  const std::vector<Ptr> snapshot = children();
  for (const Ptr& child : snapshot) {
    if (child->parent_ == this && child->running_) child->onExit();
  }
  // Cleared last, so the children leave while their parent still counts as running.
  running_ = false;
}

// --- tree --------------------------------------------------------------------------------------

Node* Node::addChild(Ptr child) {
  return child ? addChild(child, child->localZ_, child->name_) : nullptr;
}

Node* Node::addChild(Ptr child, int localZOrder) {
  return child ? addChild(child, localZOrder, child->name_) : nullptr;
}

Node* Node::addChild(Ptr child, int localZOrder, const std::string& name) {
  if (!child || child.get() == this) return nullptr;
  // The `child` parameter holds its own reference, so leaving the old parent cannot destroy the
  // node. Its onExit runs here, before any field is changed for the new parent.
  if (child->parent_) child->removeFromParent();
  Node* raw = child.get();
  raw->parent_ = this;
  raw->localZ_ = localZOrder;
  raw->name_ = name;
  raw->orderOfArrival_ = nextChildArrival_++;
  children_.push_back(std::move(child));
  childrenSorted_ = false;
  // Under a parent that is not running, the child enters later, with the parent's own onEnter.
  if (running_) {
    raw->onEnter();
    raw->onEnterTransitionDidFinish();
  }
  return raw;
}

void Node::detachChild(Node* child, bool exitFirst) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [child](const Ptr& p) { return p.get() == child; });
  if (it == children_.end()) return;
  // Keep the child alive until it is fully detached: its onExit may run game code.
  Ptr keep = *it;
  if (exitFirst && keep->running_) keep->onExit();
  // onExit may have changed children_ and made the first iterator invalid, so the child is looked
  // up again.
  it = std::find(children_.begin(), children_.end(), keep);
  if (it != children_.end()) children_.erase(it);
  keep->parent_ = nullptr;
}

void Node::removeFromParent() {
  if (parent_) parent_->detachChild(this, true);
}

void Node::removeChild(Node* child) {
  if (child && child->parent_ == this) detachChild(child, true);
}

void Node::removeAllChildren() {
  // Removal erases from children_, so the loop needs a copy. Children added by an onExit hook
  // during the loop are not in it and stay.
  const std::vector<Ptr> snapshot = children_;
  for (const Ptr& child : snapshot) removeChild(child.get());
}

void Node::sortChildren() const {
  if (childrenSorted_) return;
  // Lower z comes first, and equal z keeps the order of adding: children added with z 1, 0, 0 come
  // out as second, third, first.
  std::stable_sort(children_.begin(), children_.end(), [](const Ptr& a, const Ptr& b) {
    if (a->localZ_ != b->localZ_) return a->localZ_ < b->localZ_;
    return a->orderOfArrival_ < b->orderOfArrival_;
  });
  childrenSorted_ = true;
}

const std::vector<Node::Ptr>& Node::children() const {
  sortChildren();
  return children_;
}

void Node::setLocalZOrder(int z) {
  // Setting the same z again keeps the node's place among its equals.
  if (z == localZ_) return;
  localZ_ = z;
  if (parent_) {
    // A new z places the node after its equals, as if it had just been added.
    orderOfArrival_ = parent_->nextChildArrival_++;
    parent_->childrenSorted_ = false;
  }
}

Node* Node::getChildByName(const std::string& name) const {
  for (const Ptr& child : children()) {
    if (child->name_ == name) return child.get();
  }
  return nullptr;
}

Node* Node::findPath(const std::string& path) const {
  if (path.empty()) return nullptr;
  const Node* node = this;
  size_t begin = 0;
  // The bound is inclusive so that a trailing slash fails: for "a/", begin becomes 2, equal to the
  // size, and the empty segment returns null. For "a/b", begin ends at 4 and the loop stops.
  while (begin <= path.size()) {
    const size_t end = std::min(path.find('/', begin), path.size());
    if (end == begin) return nullptr;
    node = node->getChildByName(path.substr(begin, end - begin));
    if (!node) return nullptr;
    begin = end + 1;
  }
  return const_cast<Node*>(node);
}

// Searches depth first, starting with this node itself, so a match deep under an earlier child
// wins over a later direct child.
Node* Node::findDescendant(const std::string& name) {
  if (name_ == name) return this;
  for (const Ptr& child : children()) {
    if (Node* found = child->findDescendant(name)) return found;
  }
  return nullptr;
}

Node* Node::require(const std::string& path) {
  if (Node* found = findPath(path)) return found;
  reportContentError("node not found: \"" + path + "\" under \"" + name_ + "\"");
  // An inert stand-in, detached from every tree and kept for the life of the process, so the
  // caller's pointer stays valid and nothing it does to the stand-in shows.
  static std::vector<Ptr> standIns;
  standIns.push_back(Node::create());
  standIns.back()->setVisible(false);
  return standIns.back().get();
}

// --- properties --------------------------------------------------------------------------------

uint8_t Node::displayedOpacity() const {
  unsigned value = opacity_;
  // Each ancestor scales the value with integer division, rounding down: 128 under a parent of 128
  // gives 16384 / 255 = 64.
  for (const Node* p = parent_; p; p = p->parent_) value = value * p->opacity_ / 255u;
  return static_cast<uint8_t>(value);
}

// --- geometry ----------------------------------------------------------------------------------

AffineTransform Node::nodeToParentTransform() const {
  const Vec2 anchorPts{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
  const double radians = static_cast<double>(rotation_) * M_PI / 180.0;
  const float cs = static_cast<float>(std::cos(radians));
  const float sn = static_cast<float>(std::sin(radians));
  Vec2 translate = position_;
  // With the anchor ignored, position_ places the unscaled, unrotated node's origin corner, while
  // rotation and scale still turn about the anchor.
  if (ignoreAnchor_) translate += anchorPts;
  // translate · rotate(clockwise) · scale · translate(−anchor)
  AffineTransform t;
  t.a = cs * scaleX_;
  t.b = -sn * scaleX_;
  t.c = sn * scaleY_;
  t.d = cs * scaleY_;
  // Chosen so that the anchor point lands on `translate`. For a 100x50 node anchored at its
  // middle, at (200, 100) with scale 2 and no rotation, tx is 200 - 2 * 50 = 100 and ty is 100 - 2
  // * 25 = 50.
  t.tx = translate.x - (t.a * anchorPts.x + t.c * anchorPts.y);
  t.ty = translate.y - (t.b * anchorPts.x + t.d * anchorPts.y);
  return t;
}

AffineTransform Node::nodeToWorldTransform() const {
  AffineTransform t = nodeToParentTransform();
  // Each ancestor's transform goes on the left, so the node's own is applied to a point first.
  for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
  return t;
}

Rect Node::boundingBox() const {
  return nodeToParentTransform().applyToRect({0, 0, contentSize_.width, contentSize_.height});
}

Rect Node::worldBoundingBox() const {
  return nodeToWorldTransform().applyToRect({0, 0, contentSize_.width, contentSize_.height});
}

// --- actions -----------------------------------------------------------------------------------

void Node::registerWithScheduler() {
  if (registered_) return;
  registered_ = true;
  // shared_from_this needs a node already held by a shared_ptr, so actions and timers cannot be
  // started from a constructor.
  scheduler().add(shared_from_this());
}

Action* Node::runAction(ActionPtr action) {
  if (!action) return nullptr;
  Action* raw = action.get();
  // The list takes the action over, so the returned pointer is only borrowed and should not be
  // relied on once the action has finished or been stopped.
  actions_.push_back({std::move(action), false});
  raw->start(this);
  registerWithScheduler();
  return raw;
}

void Node::stopAllActions() {
  for (RunningAction& a : actions_) {
    a.removed = true;
    a.action->stop();
  }
  compactActions();
}

void Node::stopAction(Action* action) {
  for (RunningAction& a : actions_) {
    if (a.action.get() == action) {
      a.removed = true;
      a.action->stop();
    }
  }
  compactActions();
}

void Node::stopActionByTag(int tag) {
  for (RunningAction& a : actions_) {
    if (!a.removed && a.action->tag() == tag) {
      a.removed = true;
      a.action->stop();
      // Only the first live action with the tag is stopped; others sharing it keep running.
      break;
    }
  }
  compactActions();
}

size_t Node::runningActionCount() const {
  return static_cast<size_t>(std::count_if(actions_.begin(), actions_.end(),
                                           [](const RunningAction& a) { return !a.removed; }));
}

void Node::compactActions() {
  // While actions are being stepped the removed ones stay in place (marked) and go afterwards.
  if (actionWalkDepth_ > 0) return;
  actions_.erase(std::remove_if(actions_.begin(), actions_.end(),
                                [](const RunningAction& a) { return a.removed; }),
                 actions_.end());
}

void Node::stepActions(double dt) {
  ++actionWalkDepth_;
  const size_t count = actions_.size();  // actions added during this step wait for the next
  // running_ is tested each time because an action may take this node off the stage, which ends
  // the walk.
  for (size_t i = 0; i < count && running_; ++i) {
    if (actions_[i].removed) continue;
    // This pointer survives the step even if the action stops itself, since compactActions erases
    // nothing while the walk depth is above zero.
    Action* action = actions_[i].action.get();
    action->step(dt);
    // The vector may have grown (reallocated) inside the step; index again.
    if (action->isDone()) actions_[i].removed = true;
  }
  --actionWalkDepth_;
  compactActions();
}

// --- schedules ---------------------------------------------------------------------------------

void Node::schedule(std::function<void(float)> callback, double interval, const std::string& key) {
  // A key names at most one live timer, so scheduling it again replaces the old one and starts its
  // elapsed time afresh.
  unschedule(key);
  Timer timer;
  timer.key = key;
  timer.callback = std::move(callback);
  // NaN and negative intervals become 0, which means every step.
  timer.interval = std::max(0.0, std::isnan(interval) ? 0.0 : interval);
  timers_.push_back(std::move(timer));
  registerWithScheduler();
}

void Node::scheduleOnce(std::function<void(float)> callback, double delay, const std::string& key) {
  schedule(std::move(callback), delay, key);
  // schedule appends the new timer, so it is the last entry here.
  timers_.back().once = true;
}

void Node::unschedule(const std::string& key) {
  for (Timer& t : timers_) {
    if (t.key == key) t.removed = true;
  }
  compactTimers();
}

void Node::unscheduleAll() {
  for (Timer& t : timers_) t.removed = true;
  compactTimers();
}

bool Node::isScheduled(const std::string& key) const {
  return std::any_of(timers_.begin(), timers_.end(),
                     [&](const Timer& t) { return !t.removed && t.key == key; });
}

void Node::compactTimers() {
  if (timerWalkDepth_ > 0) return;
  timers_.erase(
      std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.removed; }),
      timers_.end());
}

void Node::stepSchedules(double dt) {
  ++timerWalkDepth_;
  // Timers added by a callback lie beyond this count and wait for the next step.
  const size_t count = timers_.size();
  for (size_t i = 0; i < count && running_; ++i) {
    if (timers_[i].removed) continue;
    timers_[i].elapsed += dt;
    if (timers_[i].interval <= 0.0) {
      // Every step; the callback may unschedule itself or reallocate the vector.
      std::function<void(float)> callback = timers_[i].callback;
      // Marked before the call, so the callback sees its key as free and can schedule it again
      // without the new timer being lost.
      if (timers_[i].once) timers_[i].removed = true;
      timers_[i].elapsed = 0.0;
      callback(static_cast<float>(dt));
      continue;
    }
    // One long step can fire a timer several times, and each call is given the interval instead of
    // dt. The conditions are tested again after each callback, which may have unscheduled the
    // timer or stopped the node.
    while (i < timers_.size() && !timers_[i].removed && running_ &&
           step_time::reached(timers_[i].elapsed, timers_[i].interval)) {
      timers_[i].elapsed = step_time::leftover(timers_[i].elapsed, timers_[i].interval);
      std::function<void(float)> callback = timers_[i].callback;
      const float interval = static_cast<float>(timers_[i].interval);
      // The mark also ends the loop, so a one-shot timer fires once however long the step was.
      if (timers_[i].once) timers_[i].removed = true;
      callback(interval);
    }
  }
  --timerWalkDepth_;
  compactTimers();
}

// --- physics stand-in --------------------------------------------------------------------------

void Node::setPhysicsBody(std::shared_ptr<PhysicsBody> body) {
  physicsBody_ = std::move(body);
}

}  // namespace stage
