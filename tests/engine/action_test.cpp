// Action and easing semantics: property values at given times, leftover hand-over, and the
// Box2D-style check that one long step and many frame steps end in the same state.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "stage/actions.h"
#include "stage/backend/headless_stage.h"
#include "stage/engine.h"
#include "stage/node.h"
#include "stage/scene.h"
#include "stage/scene_runner.h"

using namespace stage;

namespace {

// One scene with a single node, already running when the constructor returns, so a test can start
// actions and step time at once. The scene owns the node, so the plain pointer dangles once the
// node is destroyed.
struct Staged {
  HeadlessStage stage;
  Node* node = nullptr;
  Staged() {
    auto scene = Scene::create();
    node = scene->add(Node::create());
    stage.run(scene);
  }
  void stepSeconds(double seconds, double dt) {
    // Rounds rather than truncates, because seconds / dt may land just under a whole number: 1.1 s
    // at 1/30 s must give 33 steps, not 32.
    const int steps = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < steps; ++i) runner().step(dt);
  }
};

// One row of the table. make is a factory, so the action is built fresh for its own stage, and
// read turns whichever property matters into a float, so positions, opacities and yes/no checks
// share one comparison.
struct ActionCase {
  const char* name;
  std::function<ActionPtr()> make;
  double at;  // seconds after start
  std::function<float(const Node&)> read;
  float expected;
};

}  // namespace

TEST(Action, PropertyValuesAtGivenTimes) {
  const std::vector<ActionCase> cases = {
      {"moveTo halfway",
       [] {
         return moveTo(1.0, {100, 50});
       },
       0.5, [](const Node& n) { return n.positionX(); }, 50},
      {"moveTo done",
       [] {
         return moveTo(1.0, {100, 50});
       },
       2.0, [](const Node& n) { return n.positionY(); }, 50},
      {"moveBy adds",
       [] {
         return seq(moveBy(0.5, {10, 0}), moveBy(0.5, {10, 0}));
       },
       1.0, [](const Node& n) { return n.positionX(); }, 20},
      {"scaleTo xy", [] { return scaleTo(1.0, 2.0f, 3.0f); }, 0.5,
       [](const Node& n) { return n.scaleY(); }, 2},
      {"rotateBy", [] { return rotateBy(2.0, 180); }, 1.0,
       [](const Node& n) { return n.rotation(); }, 90},
      {"fadeOut", [] { return fadeOut(1.0); }, 0.5,
       [](const Node& n) { return float(n.opacity()); }, 128},
      {"fadeTo", [] { return seq(fadeOut(0.1), fadeTo(1.0, 100)); }, 1.1,
       [](const Node& n) { return float(n.opacity()); }, 100},
      {"fadeIn after out", [] { return seq(fadeOut(0.2), fadeIn(0.2)); }, 0.4,
       [](const Node& n) { return float(n.opacity()); }, 255},
      {"tintTo",
       [] {
         return tintTo(1.0, {0, 0, 0});
       },
       1.0, [](const Node& n) { return float(n.color().g); }, 0},
      {"delay then move",
       [] {
         return seq(delayTime(1.0), moveTo(1.0, {10, 0}));
       },
       1.5, [](const Node& n) { return n.positionX(); }, 5},
      {"spawn longest",
       [] {
         // The move ends at 1.0 s, while the scale needs 2.0 s and stands halfway between 1 and 3,
         // which gives 2. Each member keeps its own duration.
         return together(moveTo(1.0, {10, 0}), scaleTo(2.0, 3.0f));
       },
       1.0, [](const Node& n) { return n.scale(); }, 2},
      {"repeat 3",
       [] {
         return repeat(moveBy(0.5, {1, 0}), 3);
       },
       10.0, [](const Node& n) { return n.positionX(); }, 3},
      {"repeat forever",
       [] {
         return repeatForever(moveBy(0.5, {1, 0}));
       },
       5.0, [](const Node& n) { return n.positionX(); }, 10},
      {"zero duration",
       [] {
         return moveTo(0.0, {7, 7});
       },
       1 / 30.0, [](const Node& n) { return n.positionX(); }, 7},
      {"negative duration", [] { return scaleTo(-3.0, 4.0f); }, 1 / 30.0,
       [](const Node& n) { return n.scale(); }, 4},
      {"backOut overshoots",
       [] {
         // The read function gives 1 for beyond the target and 0 otherwise, so the table's
         // tolerance of 0.6 still tells the two apart; the exact overshoot is left open.
         return ease(Ease::BackOut, moveTo(1.0, {100, 0}));
       },
       0.5, [](const Node& n) { return n.positionX() > 100 ? 1.f : 0.f; }, 1},
      {"backIn goes back",
       [] {
         return ease(Ease::BackIn, moveTo(1.0, {100, 0}));
       },
       0.2, [](const Node& n) { return n.positionX() < 0 ? 1.f : 0.f; }, 1},
      {"cubicIn",
       [] {
         return ease(Ease::CubicIn, moveTo(1.0, {1000, 0}));
       },
       0.5, [](const Node& n) { return n.positionX(); }, 125},
      {"cubicInOut mid",
       [] {
         return ease(Ease::CubicInOut, moveTo(1.0, {100, 0}));
       },
       0.5, [](const Node& n) { return n.positionX(); }, 50},
      {"expInOut mid",
       [] {
         return ease(Ease::ExponentialInOut, moveTo(1.0, {100, 0}));
       },
       0.5, [](const Node& n) { return n.positionX(); }, 50},
      {"bounceOut end",
       [] {
         return ease(Ease::BounceOut, moveTo(1.0, {100, 0}));
       },
       1.0, [](const Node& n) { return n.positionX(); }, 100},
  };
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Staged s;
    s.node->runAction(c.make());
    // 1/30 s steps; `at` values are multiples of 1/30 or reached by rounding.
    s.stepSeconds(c.at, 1.0 / 30.0);
    // The tolerance absorbs float error summed over the steps, yet it is below 1, so a
    // whole-number property must match exactly: half a fade from 255 is 127.5 and has to come out
    // as 128, not 127.
    EXPECT_NEAR(c.read(*s.node), c.expected, 0.6f);
  }
}

TEST(Action, CallbacksFireOnceInOrderWithLeftoverHandedOn) {
  Staged s;
  std::vector<std::string> log;
  s.node->runAction(seq(delayTime(0.1), callFunc([&] { log.push_back("a"); }), delayTime(0.1),
                        callFunc([&] { log.push_back("b"); }), moveTo(1.0, {100, 0})));
  // One 0.7 s step passes both callbacks and hands 0.5 s to the move.
  runner().step(0.7);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  EXPECT_NEAR(s.node->positionX(), 50.0f, 1e-3);
  runner().step(10.0);
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(s.node->runningActionCount(), 0u);
}

TEST(Action, OneLongStepAndFrameStepsEndInTheSameState) {
  // One round lasts 2.08 s, which is 62.4 frames, so rounds end inside frames and leftovers must
  // be carried over. After 10 s four rounds are done and the fifth is 1.68 s in. The bounce curve
  // runs backwards in places, so the sequence is also asked for earlier progress after later.
  auto chain = [] {
    return repeatForever(
        ease(Ease::BounceInOut, seq(moveBy(0.37, {13, 0}), delayTime(0.2), rotateBy(0.41, 33),
                                    scaleTo(0.29, 1.7f), fadeTo(0.31, 40), scaleTo(0.5, 1.0f))));
  };
  Staged a;
  a.node->runAction(chain());
  runner().step(10.0);
  // Copied before the second stage is set up, because both stages are driven by the same runner().
  const Vec2 posA = a.node->position();
  const float rotA = a.node->rotation(), scaleA = a.node->scale();
  const int opA = a.node->opacity();

  Staged b;
  b.node->runAction(chain());
  b.stepSeconds(10.0, 1.0 / 30.0);
  EXPECT_NEAR(b.node->positionX(), posA.x, 1e-2);
  EXPECT_NEAR(b.node->rotation(), rotA, 1e-2);
  EXPECT_NEAR(b.node->scale(), scaleA, 1e-3);
  EXPECT_NEAR(b.node->opacity(), opA, 1);
}

TEST(Action, EasedPulseHasItsPeriodAndEndsEachPeriodAtItsFinalScale) {
  // The blinking pulse: forever bounce-in-out(delay t, scale to s1 in t, delay t, scale to s2 in
  // t).
  Staged s;
  const double t = 0.3;
  s.node->runAction(repeatForever(ease(
      Ease::BounceInOut, seq(delayTime(t), scaleTo(t, 1.1f), delayTime(t), scaleTo(t, 1.0f)))));
  bool grew = false;
  for (int period = 1; period <= 5; ++period) {
    for (int f = 0; f < 36; ++f) {  // 1.2 s at 30 frames per second
      runner().step(1.0 / 30.0);
      // Frame 18 is the 19th step, 0.633 s into the 1.2 s, where the first delay and scaleTo are
      // over and the scale should be close to 1.1. Without this check a scale stuck at 1.0 would
      // pass.
      if (f == 18) grew = grew || s.node->scale() > 1.05f;
    }
    EXPECT_NEAR(s.node->scale(), 1.0f, 1e-4) << "period " << period;
  }
  EXPECT_TRUE(grew);
}

TEST(Action, EasedSwayReturnsToItsStartEveryPeriod) {
  Staged s;
  s.node->setPosition(100, 100);
  s.node->runAction(
      repeatForever(ease(Ease::ExponentialInOut, seq(moveBy(0.5, {5, 0}), moveBy(0.5, {-5, 0})))));
  for (int period = 0; period < 4; ++period) {
    for (int f = 0; f < 30; ++f) runner().step(1.0 / 30.0);
    // The two moves cancel out in each 1 s period, so an error left at a period's end would add up
    // over the four rounds and show here.
    EXPECT_NEAR(s.node->positionX(), 100.0f, 1e-3);
  }
}

TEST(Action, HugeRepeatCountPlaysForTheLifeOfTheScene) {
  Staged s;
  // About 4.29 billion runs of 0.1 s last roughly 13.6 years. The single 1000 s step covers 10000
  // of them, so x is near 10000; the tolerance of one run allows for 0.1 having no exact binary
  // form.
  s.node->runAction(repeat(moveBy(0.1, {1, 0}), UINT32_MAX));
  runner().step(1000.0);
  EXPECT_EQ(s.node->runningActionCount(), 1u);
  EXPECT_NEAR(s.node->positionX(), 10000.0f, 1.0f);
}

TEST(Action, ActionsWaitUntilTheNodeIsOnTheStage) {
  HeadlessStage stage;
  auto scene = Scene::create();
  Node* node = scene->add(Node::create());
  node->runAction(moveTo(1.0, {30, 0}));  // started at build time
  runner().step(5.0);                     // no scene running yet
  EXPECT_EQ(node->positionX(), 0.0f);
  stage.run(scene);
  runner().step(0.5);
  EXPECT_NEAR(node->positionX(), 15.0f, 1e-3);
  // Off the stage again: it pauses, and resumes where it was.
  auto keep = scene->children().front();
  // keep shares ownership of the node with the scene; without it, removal would destroy the node
  // and its half-finished move.
  node->removeFromParent();
  runner().step(5.0);
  EXPECT_NEAR(keep->positionX(), 15.0f, 1e-3);
  scene->addChild(keep);
  runner().step(0.5);
  EXPECT_NEAR(keep->positionX(), 30.0f, 1e-3);
}

TEST(Action, StoppingFromInsideACallbackIsSafe) {
  Staged s;
  int after = 0;
  // stopAllActions runs while the node's actions are being stepped. It must end the chain it is
  // called from, so the second callback stays unrun, and also the moveBy started after it.
  s.node->runAction(seq(callFunc([&] { s.node->stopAllActions(); }), callFunc([&] { ++after; })));
  s.node->runAction(moveBy(1.0, {10, 0}));
  runner().step(0.5);
  runner().step(0.5);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(s.node->positionX(), 0.0f);
  EXPECT_EQ(s.node->runningActionCount(), 0u);
}

TEST(Action, NodeRemovedAndDestroyedByItsOwnActionIsSafe) {
  Staged s;
  int ran = 0;
  s.node->runAction(seq(delayTime(0.1), removeSelf(), callFunc([&] { ++ran; })));
  // A weak pointer is taken before the removal, since s.node dangles afterwards and must not be
  // read.
  std::weak_ptr<Node> weak = s.node->shared_from_this();
  runner().step(0.2);
  runner().step(0.2);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(ran, 0);  // the rest of the chain does not run off the stage
}

TEST(Action, ActionOnANodeRemovedWhileItRunsStopsWithTheNode) {
  Staged s;
  Node* other = runner().runningScene()->add(Node::create());
  other->runAction(repeatForever(moveBy(0.1, {1, 0})));
  // The callback removes another node whose own endless action is being stepped too. It fires
  // around the sixth of 30 frames, the rest run without that node, and other must not be used
  // again.
  s.node->runAction(seq(delayTime(0.2), callFunc([&] { other->removeFromParent(); })));
  for (int i = 0; i < 30; ++i) runner().step(1.0 / 30.0);
  EXPECT_EQ(runner().runningScene()->childCount(), 1u);
}

TEST(Ease, CurvesStartAtZeroAndEndAtOne) {
  for (Ease e : {Ease::Linear, Ease::BackIn, Ease::BackOut, Ease::BounceOut, Ease::BounceInOut,
                 Ease::CubicIn, Ease::CubicInOut, Ease::ExponentialInOut}) {
    // A curve that missed 0 or 1 would make a node jump at the start or stop short of its target.
    // The plain exponential 2^(10(t-1)) gives about 0.001 at t = 0, which this tolerance would
    // reject.
    EXPECT_NEAR(easeValue(e, 0.0), 0.0, 1e-9);
    EXPECT_NEAR(easeValue(e, 1.0), 1.0, 1e-9);
  }
}
