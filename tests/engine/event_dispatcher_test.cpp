// The dispatcher: order, claiming, swallowing, removal during dispatch, off-stage listeners.
#include "stage/event_dispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/backend/headless_stage.h"
#include "stage/engine.h"
#include "stage/scene.h"

using namespace stage;

namespace {

// A stage and a scene that is not run yet, so each test can build its nodes and listeners first
// and then call stage.run. The listeners made by listen() capture this, so the fixture has to stay
// in place for as long as they can be called.
struct Fixture {
  HeadlessStage stage;
  std::shared_ptr<Scene> scene = Scene::create();
  std::vector<std::string> log;

  // claim is what onTouchBegan returns and decides whether the later callbacks of that touch
  // arrive; swallow counts only together with a claim.
  ListenerId listen(Node* node, const std::string& tag, bool claim, bool swallow) {
    TouchListener l;
    l.swallowTouches = swallow;
    l.onTouchBegan = [this, tag, claim](const Touch&) {
      log.push_back(tag + " began");
      return claim;
    };
    l.onTouchMoved = [this, tag](const Touch&) { log.push_back(tag + " moved"); };
    l.onTouchEnded = [this, tag](const Touch&) { log.push_back(tag + " ended"); };
    l.onTouchCancelled = [this, tag](const Touch&) { log.push_back(tag + " cancelled"); };
    return events().addTouchListener(l, node);
  }
};

}  // namespace

TEST(EventDispatcher, TopmostFirstByGlobalZThenDrawOrder) {
  Fixture f;
  Node* low = f.scene->add(Node::create(), 0);
  Node* high = f.scene->add(Node::create(), 5);
  Node* global = f.scene->add(Node::create(), -3);
  // Global order outranks the local one: with -3 this node would be lowest among its siblings, yet
  // 10 puts it ahead of high.
  global->setGlobalZOrder(10);
  Node* child = low->add(Node::create(), 0);
  f.listen(low, "low", false, false);
  f.listen(high, "high", false, false);
  f.listen(global, "global", false, false);
  f.listen(child, "child", false, false);
  TouchListener fixed;
  fixed.onTouchBegan = [&](const Touch&) {
    f.log.push_back("fixed-1 began");
    return false;
  };
  events().addTouchListenerWithPriority(fixed, -1);
  // The same object is changed and added a second time. The log must show both lines, so the first
  // registration has to hold its own copy of the callbacks.
  fixed.onTouchBegan = [&](const Touch&) {
    f.log.push_back("fixed+1 began");
    return false;
  };
  events().addTouchListenerWithPriority(fixed, 1);
  f.stage.run(f.scene);
  // Nobody claims, so the touch passes every listener: negative fixed priority first, then the
  // nodes, with child before its parent low, then positive fixed priority.
  events().touchBegan(0, {1, 1});
  EXPECT_EQ(f.log, (std::vector<std::string>{"fixed-1 began", "global began", "high began",
                                             "child began", "low began", "fixed+1 began"}));
}

TEST(EventDispatcher, OnlyClaimersGetMovesAndSwallowingHidesTheTouch) {
  Fixture f;
  Node* a = f.scene->add(Node::create(), 2);
  Node* b = f.scene->add(Node::create(), 1);
  Node* c = f.scene->add(Node::create(), 0);
  f.listen(a, "a", false, true);  // declines
  f.listen(b, "b", true, true);   // claims and swallows
  f.listen(c, "c", true, false);  // never sees it
  f.stage.run(f.scene);
  events().touchBegan(0, {1, 1});
  events().touchMoved(0, {2, 2});
  events().touchEnded(0, {2, 2});
  EXPECT_EQ(f.log, (std::vector<std::string>{"a began", "b began", "b moved", "b ended"}));
}

TEST(EventDispatcher, UnclaimedTouchEndIsIgnoredAndCancelReachesClaimers) {
  Fixture f;
  Node* a = f.scene->add(Node::create());
  f.listen(a, "a", true, false);
  f.stage.run(f.scene);
  events().touchEnded(7, {0, 0});  // never began
  events().touchMoved(7, {0, 0});
  EXPECT_TRUE(f.log.empty());
  events().touchBegan(1, {0, 0});
  // The cancel ends the claim as well, so the touchEnded after it finds no claimer.
  events().touchCancelled(1, {0, 0});
  events().touchEnded(1, {0, 0});  // already over
  EXPECT_EQ(f.log, (std::vector<std::string>{"a began", "a cancelled"}));
}

TEST(EventDispatcher, RemovalDuringDispatchTakesEffectAtOnce) {
  Fixture f;
  Node* top = f.scene->add(Node::create(), 1);
  Node* below = f.scene->add(Node::create(), 0);
  TouchListener l;
  l.onTouchBegan = [&](const Touch&) {
    f.log.push_back("top began");
    // Removes the listeners while the touch is still being handed round. below comes next in that
    // order and would claim, so it must be skipped instead of called from an outdated list.
    events().removeAllListeners();
    return false;
  };
  events().addTouchListener(l, top);
  const ListenerId id = f.listen(below, "below", true, false);
  f.stage.run(f.scene);
  events().touchBegan(0, {0, 0});
  EXPECT_EQ(f.log, (std::vector<std::string>{"top began"}));
  EXPECT_EQ(events().listenerCount(), 0u);
  events().removeListener(id);  // twice: nothing happens
  events().removeListener(12345);
}

TEST(EventDispatcher, ListenersOfNodesOffTheStageGetNothingAndDieWithTheirNode) {
  Fixture f;
  auto loose = Node::create();
  f.listen(loose.get(), "loose", true, false);
  Node* on = f.scene->add(Node::create());
  f.listen(on, "on", false, false);
  f.stage.run(f.scene);
  events().touchBegan(0, {0, 0});
  EXPECT_EQ(f.log, (std::vector<std::string>{"on began"}));
  // Destroying the node takes its listener along, so the count falls from 2 to 1.
  loose.reset();
  EXPECT_EQ(events().listenerCount(), 1u);
}

TEST(EventDispatcher, KeysByFixedPriorityAndAccelerationOnlyWhenEnabled) {
  Fixture f;
  std::vector<std::string> keys;
  KeyListener k;
  k.onKeyReleased = [&](KeyCode c) { keys.push_back("3:" + std::to_string(int(c))); };
  events().addKeyListenerWithPriority(k, 3);
  k.onKeyReleased = [&](KeyCode c) { keys.push_back("1:" + std::to_string(int(c))); };
  // Added second but with the lower number, so it is called first for each key. The 6 and 7 in the
  // expected text are the numeric values of Back and Backspace.
  events().addKeyListenerWithPriority(k, 1);
  int accel = 0;
  Node* n = f.scene->add(Node::create());
  events().addAccelerationListener({[&](const Acceleration&) { ++accel; }}, n);
  f.stage.run(f.scene);
  f.stage.key(KeyCode::Back);
  f.stage.key(KeyCode::Backspace);
  EXPECT_EQ(keys, (std::vector<std::string>{"1:6", "3:6", "1:7", "3:7"}));
  // Sent while acceleration is off, this sample is dropped and not kept for later, so the count
  // ends at 1, not 2.
  events().acceleration({});
  events().setAccelerometerEnabled(true);
  events().acceleration({});
  EXPECT_EQ(accel, 1);
}
