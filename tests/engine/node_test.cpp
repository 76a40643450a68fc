// Nodes: look-ups, z-order, transforms and bounding boxes, schedules.
#include "stage/node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "stage/actions.h"
#include "stage/backend/headless_stage.h"
#include "stage/diagnostics.h"
#include "stage/engine.h"
#include "stage/scene.h"
#include "stage/scene_runner.h"

using namespace stage;

namespace {
Node* named(Node* parent, const std::string& name, int z = 0) {
  return parent->addChild(Node::create(), z, name);
}
}  // namespace

TEST(Node, LooksUpChildrenByNameAndPath) {
  auto root = Node::create();
  Node* baby = named(root.get(), "baby1");
  Node* bone = named(baby, "centerBone_0");
  Node* diaper = named(bone, "diaperBone");
  EXPECT_EQ(root->getChildByName("baby1"), baby);
  EXPECT_EQ(root->getChildByName("centerBone_0"), nullptr);  // direct children only
  EXPECT_EQ(root->findPath("baby1/centerBone_0/diaperBone"), diaper);
  for (const char* bad : {"", "baby1/", "/baby1", "baby1//diaperBone", "baby2", "baby1/nope"}) {
    EXPECT_EQ(root->findPath(bad), nullptr) << bad;
  }
  EXPECT_EQ(root->findDescendant("diaperBone"), diaper);
}

TEST(Node, RequireFailsLoudlyInStrictModeAndOtherwiseGivesAnInertNode) {
  HeadlessStage stage;
  auto root = Node::create();
  std::vector<std::string> errors;
  setContentErrorHandler([&](const std::string& m) { errors.push_back(m); });
  Node* standIn = root->require("missing/child");
  setContentErrorHandler(nullptr);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("missing/child"), std::string::npos);
  ASSERT_NE(standIn, nullptr);
  EXPECT_EQ(standIn->parent(), nullptr);
  EXPECT_EQ(root->childCount(), 0u);
  setStrictMode(false);
  EXPECT_NE(root->require("also/missing"), nullptr);
}

TEST(Node, EqualLocalZKeepsInsertionOrder) {
  auto root = Node::create();
  named(root.get(), "b", 1);
  named(root.get(), "a", 0);
  named(root.get(), "c", 1);
  named(root.get(), "m", -1);
  std::string order;
  for (const auto& c : root->children()) order += c->name();
  EXPECT_EQ(order, "macb"[0] == 'm' ? "mabc" : "");
  root->getChildByName("b")->setLocalZOrder(2);
  order.clear();
  for (const auto& c : root->children()) order += c->name();
  EXPECT_EQ(order, "macb");
}

TEST(Node, BoundingBoxIsTheAxisAlignedBoxOfTheTransformedContent) {
  struct Case {
    Vec2 pos;
    Vec2 anchor;
    Size size;
    float sx, sy, rot;
    Rect box;
  };
  const Case cases[] = {
      {{100, 100}, {0.5f, 0.5f}, {40, 20}, 1, 1, 0, {80, 90, 40, 20}},
      {{100, 100}, {0, 0}, {40, 20}, 2, 3, 0, {100, 100, 80, 60}},
      {{0, 0}, {0.5f, 0.5f}, {40, 20}, 1, 1, 90, {-10, -20, 20, 40}},
      {{10, 10}, {0, 0}, {10, 10}, 1, 1, 45, {10, 10 - 7.0711f, 14.1421f, 14.1421f}},
      {{50, 50}, {1, 1}, {10, 10}, -1, 1, 0, {50, 40, 10, 10}},
  };
  for (const Case& c : cases) {
    auto n = Node::create();
    n->setPosition(c.pos);
    n->setAnchorPoint(c.anchor);
    n->setContentSize(c.size);
    n->setScale(c.sx, c.sy);
    n->setRotation(c.rot);
    const Rect b = n->boundingBox();
    EXPECT_NEAR(b.minX(), c.box.minX(), 1e-3);
    EXPECT_NEAR(b.minY(), c.box.minY(), 1e-3);
    EXPECT_NEAR(b.size.width, c.box.size.width, 1e-3);
    EXPECT_NEAR(b.size.height, c.box.size.height, 1e-3);
  }
}

TEST(Node, ANodeScaledToNothingIsNeverHit) {
  // Each case: a 40 × 20 node at (100, 100) seen through its parent; the probes are the box's
  // centre, its origin and a point just inside a corner, all in the parent's space.
  struct Case {
    const char* name;
    float sx, sy;
    Size size;
    float parentScale;
  };
  const Case cases[] = {
      {"scaled to 0", 0, 0, {40, 20}, 1},
      {"flattened vertically", 1, 0, {40, 20}, 1},
      {"flattened horizontally", 0, 1, {40, 20}, 1},
      {"no content", 1, 1, {0, 0}, 1},
      {"under a parent scaled to 0", 1, 1, {40, 20}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto parent = Node::create();
    parent->setAnchorPoint({0, 0});
    parent->setScale(c.parentScale);
    Node* n = parent->add(Node::create());
    n->setPosition(100, 100);
    n->setContentSize(c.size);
    n->setScale(c.sx, c.sy);
    // The parent sits at the origin: at scale 1 its space is the world's.
    const Rect box = n->boundingBox();
    for (Vec2 p : {Vec2{100, 100}, box.origin, Vec2{box.minX() + 1, box.minY() + 1}}) {
      EXPECT_FALSE(box.containsPoint(parent->convertToNodeSpace(p))) << p.x << "," << p.y;
    }
    // Nor does it meet another box, even one around it, for drops either way round.
    const Rect world = n->worldBoundingBox();
    const Rect around(50, 50, 100, 100);
    EXPECT_TRUE(world.isEmpty());
    EXPECT_FALSE(world.intersectsRect(around));
    EXPECT_FALSE(around.intersectsRect(world));
  }
  // The same node at full size is hit at its centre and on its edges, and meets a box it touches.
  const Rect full(80, 90, 40, 20);
  for (Vec2 p : {Vec2{100, 100}, Vec2{80, 90}, Vec2{120, 110}}) EXPECT_TRUE(full.containsPoint(p));
  EXPECT_TRUE(full.intersectsRect({120, 110, 5, 5}));
  // NaN sizes and points are outside as well.
  EXPECT_FALSE(Rect(0, 0, std::nanf(""), 10).containsPoint({0, 0}));
  EXPECT_FALSE(Rect(0, 0, 10, 10).containsPoint({std::nanf(""), 5}));
}

TEST(Node, RotationIsClockwiseOnScreenAndWorldConversionsRoundTrip) {
  auto parent = Node::create();
  parent->setAnchorPoint({0, 0});
  parent->setPosition(100, 50);
  parent->setRotation(90);
  parent->setScale(2);
  // (10, 0) in the parent turned clockwise by 90° points down the screen.
  const Vec2 w = parent->convertToWorldSpace({10, 0});
  EXPECT_NEAR(w.x, 100, 1e-3);
  EXPECT_NEAR(w.y, 30, 1e-3);
  const Vec2 back = parent->convertToNodeSpace(w);
  EXPECT_NEAR(back.x, 10, 1e-3);
  EXPECT_NEAR(back.y, 0, 1e-3);
}

TEST(Node, LayersPlaceTheirCornerAndScaleAroundTheirAnchor) {
  HeadlessStage stage;
  auto layer = Layer::create();
  EXPECT_EQ(layer->contentSize(), Size(960, 640));
  layer->setScaleY(0.5f);
  EXPECT_NEAR(layer->worldBoundingBox().minY(), 160, 1e-3);  // squeezed around the centre
  layer->setAnchorPoint({0, 0});  // only the anchor changes: the box stays at (0, 0)
  layer->setScaleY(1.0f);
  EXPECT_NEAR(layer->worldBoundingBox().minY(), 0, 1e-3);
  layer->setScaleY(0.5f);
  EXPECT_NEAR(layer->worldBoundingBox().maxY(), 320, 1e-3);  // squeezed towards the bottom
}

TEST(Node, OpacityCascades) {
  auto a = Node::create();
  Node* b = a->add(Node::create());
  a->setOpacity(128);
  b->setOpacity(128);
  EXPECT_EQ(b->displayedOpacity(), 64);
}

TEST(Node, SchedulesRunWhileOnStageAndCatchUpOnLongSteps) {
  HeadlessStage stage;
  auto scene = Scene::create();
  Node* n = scene->add(Node::create());
  int ticks = 0, once = 0;
  n->schedule([&](float) { ++ticks; }, 1.0f, "tick");
  n->scheduleOnce([&](float) { ++once; }, 0.5f, "once");
  runner().step(3.0);  // not on the stage yet
  EXPECT_EQ(ticks, 0);
  stage.run(scene);
  runner().step(3.0);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(once, 1);
  n->schedule(
      [&](float) {
        ticks += 100;
        n->unschedule("tick");
      },
      0.0f, "tick");
  stage.step(5);
  EXPECT_EQ(ticks, 103);
  EXPECT_FALSE(n->isScheduled("tick"));
}

TEST(Node, SchedulesKeepTimeAsActionsDo) {
  // A 0.2 s schedule fires on every sixth frame of 1/30 s, on the frames a repeated 0.2 s delay
  // ends; the same for other intervals, and one long step gives as many calls as the frames.
  for (double interval : {0.1, 0.2, 0.3, 1.0 / 3.0, 0.7, 1.0}) {
    SCOPED_TRACE(interval);
    HeadlessStage stage;
    auto scene = Scene::create();
    Node* n = scene->add(Node::create());
    std::vector<int> scheduled, delayed;
    int frame = 0;
    n->schedule([&](float) { scheduled.push_back(frame); }, interval, "poll");
    n->runAction(
        repeatForever(seq(delayTime(interval), callFunc([&] { delayed.push_back(frame); }))));
    stage.run(scene);
    for (frame = 1; frame <= 300; ++frame) runner().step(1.0 / 30.0);
    EXPECT_EQ(scheduled, delayed);
    ASSERT_FALSE(scheduled.empty());
    EXPECT_EQ(scheduled.size(), static_cast<size_t>(10.0 / interval + 1e-6));
    if (interval == 0.2) {
      for (size_t k = 0; k < scheduled.size(); ++k)
        EXPECT_EQ(scheduled[k], 6 * static_cast<int>(k + 1));
    }
  }
  for (double interval : {0.1, 0.2, 0.3, 1.0 / 3.0, 0.7, 1.0}) {
    SCOPED_TRACE(interval);
    HeadlessStage stage;
    auto scene = Scene::create();
    Node* n = scene->add(Node::create());
    int calls = 0;
    n->schedule([&](float) { ++calls; }, interval, "poll");
    stage.run(scene);
    runner().step(10.0);
    EXPECT_EQ(calls, static_cast<int>(10.0 / interval + 1e-6));
  }
}
