// Node: the element of the scene graph.
//
// Ownership: a parent owns its children (shared ownership through std::shared_ptr; the game
// keeps raw, non-owning pointers for as long as the node is in a tree it owns). Removing a node
// from inside one of its own callbacks is safe: the scheduler and the dispatcher hold a
// reference while they call into a node.
//
// Lifecycle, as the engine calls it:
//   init()                       "built": called once by the node's factory; false = build failed
//   onEnter()                    the node (and then its children) joins the running stage
//   onEnterTransitionDidFinish() the entry transition of the scene that holds it has finished
//   onExit()                     the node (children first) leaves the running stage
// Overrides must call the base version. A node is "running" between onEnter and onExit; its
// actions, schedules and event listeners work only while it is running: an action started on a
// node that is not on the stage waits until the node enters.
//
// Geometry: position (design units, in the parent's space), anchor point (0..1 of the content
// size; (0.5, 0.5) by default), scale x/y, rotation (degrees, clockwise as seen on screen).
// Children are drawn in local z-order; equal z keeps insertion order. Global z-order, when
// non-zero, overrides the tree order for drawing and touch priority.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "stage/action.h"
#include "stage/geometry.h"

namespace stage {

class PhysicsBody;

class Node : public std::enable_shared_from_this<Node> {
 public:
  using Ptr = std::shared_ptr<Node>;

  // An empty node of content size 0 × 0; null when init() fails.
  static Ptr create();
  virtual ~Node();

  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // --- lifecycle hooks ---------------------------------------------------------------------
  virtual bool init() { return true; }
  virtual void onEnter();
  virtual void onEnterTransitionDidFinish();
  virtual void onExit();
  bool isRunning() const { return running_; }

  // A short type name used by traces and diagnostics ("Node", "Sprite", or a game class).
  virtual std::string typeName() const { return "Node"; }

  // --- tree ----------------------------------------------------------------------------------
  // Adds `child` (detached from any parent first). When this node is running the child enters
  // at once. Returns the child, for keeping a non-owning pointer.
  Node* addChild(Ptr child);
  Node* addChild(Ptr child, int localZOrder);
  Node* addChild(Ptr child, int localZOrder, const std::string& name);
  template <typename T>
  T* add(std::shared_ptr<T> child, int localZOrder = 0) {
    T* raw = child.get();
    addChild(std::move(child), localZOrder);
    return raw;
  }
  // Detaches the node from its parent; it exits if running. Safe inside the node's own callbacks.
  void removeFromParent();
  void removeChild(Node* child);
  void removeAllChildren();

  Node* parent() const { return parent_; }
  // Children in draw order: local z-order, then insertion order.
  const std::vector<Ptr>& children() const;
  size_t childCount() const { return children_.size(); }

  const std::string& name() const { return name_; }
  void setName(const std::string& name) { name_ = name; }
  // The first direct child with that name, or null.
  Node* getChildByName(const std::string& name) const;
  // Direct children along a '/'-separated path ("baby1/centerBone_0/diaperBone"), or null.
  // An empty path or empty component gives null.
  Node* findPath(const std::string& path) const;
  // Depth-first search of the whole subtree (this node first, children in draw order), or null.
  Node* findDescendant(const std::string& name);
  // As findPath, but a miss is reported as a content error naming the path (strict mode fails
  // loudly) and an inert detached node stands in, so callers never get null.
  Node* require(const std::string& path);

  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

  // --- properties ----------------------------------------------------------------------------
  Vec2 position() const { return position_; }
  void setPosition(Vec2 p) {
    position_ = p;
    dirty();
  }
  void setPosition(float x, float y) { setPosition({x, y}); }
  float positionX() const { return position_.x; }
  float positionY() const { return position_.y; }
  void setPositionX(float x) { setPosition({x, position_.y}); }
  void setPositionY(float y) { setPosition({position_.x, y}); }

  Vec2 anchorPoint() const { return anchor_; }
  void setAnchorPoint(Vec2 a) {
    anchor_ = a;
    dirty();
  }
  // When true the position places the node's lower-left corner, whatever its anchor (layers and
  // scenes); scale and rotation still pivot on the anchor.
  bool ignoresAnchorForPosition() const { return ignoreAnchor_; }
  void setIgnoreAnchorPointForPosition(bool on) {
    ignoreAnchor_ = on;
    dirty();
  }

  Size contentSize() const { return contentSize_; }
  virtual void setContentSize(Size s) {
    contentSize_ = s;
    dirty();
  }

  // Uniform scale reads as scale x.
  float scale() const { return scaleX_; }
  float scaleX() const { return scaleX_; }
  float scaleY() const { return scaleY_; }
  void setScale(float s) {
    scaleX_ = scaleY_ = s;
    dirty();
  }
  void setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    dirty();
  }
  void setScaleX(float s) {
    scaleX_ = s;
    dirty();
  }
  void setScaleY(float s) {
    scaleY_ = s;
    dirty();
  }

  // Degrees, clockwise on screen.
  float rotation() const { return rotation_; }
  void setRotation(float degrees) {
    rotation_ = degrees;
    dirty();
  }

  bool isVisible() const { return visible_; }
  void setVisible(bool v) { visible_ = v; }
  // Own opacity 0–255 (default 255).
  uint8_t opacity() const { return opacity_; }
  void setOpacity(uint8_t o) { opacity_ = o; }
  // Opacity as drawn: own opacity times every ancestor's, /255 each (opacity cascades).
  uint8_t displayedOpacity() const;
  // Colour tint (default white). Not cascaded.
  Color3B color() const { return color_; }
  void setColor(Color3B c) { color_ = c; }

  int localZOrder() const { return localZ_; }
  // Re-sorts among the siblings; equal z keeps the order in which they were added.
  void setLocalZOrder(int z);
  float globalZOrder() const { return globalZ_; }
  void setGlobalZOrder(float z) { globalZ_ = z; }

  // The picture the node shows, if any (sprites); "" otherwise.
  virtual std::string picture() const { return {}; }

  // --- geometry ------------------------------------------------------------------------------
  AffineTransform nodeToParentTransform() const;
  AffineTransform nodeToWorldTransform() const;
  AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }
  // World (design) space → this node's space, and back.
  Vec2 convertToNodeSpace(Vec2 world) const { return worldToNodeTransform().apply(world); }
  Vec2 convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }
  // The axis-aligned box, in the parent's space, of the transformed content rectangle. A node
  // scaled to 0 (in either direction) has an empty box, which no hit test hits (Rect).
  Rect boundingBox() const;
  // The same box in world (design) space.
  Rect worldBoundingBox() const;

  // --- actions -------------------------------------------------------------------------------
  // Starts `action` on this node (start values are captured now); it is stepped only while the
  // node is running. Returns the action (owned by the node) or null for a null action.
  Action* runAction(ActionPtr action);
  template <typename A>
  Action* runAction(std::unique_ptr<A> action) {
    return runAction(ActionPtr(std::move(action)));
  }
  // Stops every action of this node (not of its children). Safe from inside an action callback,
  // the calling action included: a stopped action is never stepped again.
  void stopAllActions();
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  size_t runningActionCount() const;

  // --- schedules -----------------------------------------------------------------------------
  // Calls `callback(dt)` every `interval` seconds (0: every step) while the node is running,
  // under `key`; scheduling an existing key replaces it. With a step longer than the interval
  // the callback runs once per elapsed interval. Time is kept as actions keep it: summed in double
  // precision, an interval is due within a nanosecond, and the rest of the step counts towards the
  // next one. So a 0.2 s schedule fires on every sixth frame of 1/30 s, on the frame a 0.2 s delay
  // started with it ends. For a non-zero interval the callback gets the interval; for 0, the step.
  void schedule(std::function<void(float)> callback, double interval, const std::string& key);
  // Calls `callback` once after `delay` seconds (same time rule).
  void scheduleOnce(std::function<void(float)> callback, double delay, const std::string& key);
  void unschedule(const std::string& key);
  void unscheduleAll();
  bool isScheduled(const std::string& key) const;

  // --- physics stand-in ----------------------------------------------------------------------
  void setPhysicsBody(std::shared_ptr<PhysicsBody> body);
  PhysicsBody* physicsBody() const { return physicsBody_.get(); }

  // --- scene-file bookkeeping (set by the scene-file loader on a file's root) -----------------
  const std::string& sourceFile() const { return sourceFile_; }
  uint64_t sourceSerial() const { return sourceSerial_; }
  void setSourceFile(const std::string& file, uint64_t serial) {
    sourceFile_ = file;
    sourceSerial_ = serial;
  }

  // Internal: stepped by the scheduler once per frame while running.
  void stepActions(double dt);
  void stepSchedules(double dt);
  bool hasScheduledWork() const { return !actions_.empty() || !timers_.empty(); }
  void markUnregistered() { registered_ = false; }

  // Prefer create() / make(): they run init().
  Node();

  // Creates a T (with a public constructor), runs init() and returns it, or null when init()
  // fails.
  template <typename T, typename... Args>
  static std::shared_ptr<T> make(Args&&... args) {
    std::shared_ptr<T> node(new T(std::forward<Args>(args)...));
    if (!node->init()) return nullptr;
    return node;
  }

 private:
  struct Timer {
    std::string key;
    std::function<void(float)> callback;
    double interval = 0.0;
    double elapsed = 0.0;
    bool once = false;
    bool removed = false;
  };
  struct RunningAction {
    std::unique_ptr<Action> action;
    bool removed = false;
  };

  void dirty() {}
  void sortChildren() const;
  void registerWithScheduler();
  void compactActions();
  void compactTimers();
  void detachChild(Node* child, bool exitFirst);

  Node* parent_ = nullptr;
  mutable std::vector<Ptr> children_;
  mutable bool childrenSorted_ = true;
  uint64_t orderOfArrival_ = 0;
  uint64_t nextChildArrival_ = 0;

  std::string name_;
  int tag_ = -1;
  Vec2 position_;
  Vec2 anchor_{0.5f, 0.5f};
  bool ignoreAnchor_ = false;
  Size contentSize_;
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;
  float rotation_ = 0.0f;
  bool visible_ = true;
  uint8_t opacity_ = 255;
  Color3B color_;
  int localZ_ = 0;
  float globalZ_ = 0.0f;

  bool running_ = false;
  bool registered_ = false;
  int actionWalkDepth_ = 0;
  int timerWalkDepth_ = 0;
  std::vector<RunningAction> actions_;
  std::vector<Timer> timers_;

  std::shared_ptr<PhysicsBody> physicsBody_;
  std::string sourceFile_;
  uint64_t sourceSerial_ = 0;
};

}  // namespace stage
