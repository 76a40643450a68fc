// The scene runner: view set-up and conversions, the lifecycle across a fade, input cut-off
// during the fade, and stopping and restarting the frame loop.
#include "stage/scene_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/actions.h"
#include "stage/backend/headless_stage.h"
#include "stage/engine.h"
#include "stage/event_dispatcher.h"
#include "stage/scene.h"

using namespace stage;

namespace {

// Null outside a test body, which makes HookLayer::write a no-op. SetUp points it at the fixture's
// log and TearDown clears it. Each test's HeadlessStage is a local, so it is gone before TearDown,
// and hooks that run while it closes still reach the log.
std::vector<std::string>* g_log = nullptr;

// A layer that writes its lifecycle hooks, with the simulated time, to g_log.
class HookLayer : public Layer {
 public:
  explicit HookLayer(std::string tag) : tag_(std::move(tag)) {}
  static std::shared_ptr<Scene> sceneWith(const std::string& tag) {
    auto scene = Scene::create();
    scene->addChild(make<HookLayer>(tag));
    return scene;
  }
  ~HookLayer() override { write("destroyed"); }
  void onEnter() override {
    Layer::onEnter();
    write("enter");
  }
  void onEnterTransitionDidFinish() override {
    Layer::onEnterTransitionDidFinish();
    write("entered");
  }
  // The exit line is written before the base class runs, while the two enter hooks write after it.
  void onExit() override {
    write("exit");
    Layer::onExit();
  }

 private:
  void write(const std::string& what) {
    if (!g_log) return;
    char t[32];
    std::snprintf(t, sizeof t, "%.3f", runner().time());
    g_log->push_back(tag_ + " " + what + " " + t);
  }
  std::string tag_;
};

class SceneRunnerTest : public testing::Test {
 protected:
  void SetUp() override { g_log = &log; }
  void TearDown() override { g_log = nullptr; }
  std::vector<std::string> log;
};

}  // namespace

TEST_F(SceneRunnerTest, ExactFitStretchesTheDesignAreaToAnyWindow) {
  struct Case {
    Size window;
    Vec2 view;
    Vec2 gl;
  };
  // With a 960x640 design area each axis scales by itself and y flips, as view y runs down and GL
  // y runs up. In the 800x800 window, x = 400 * 960 / 800 = 480 and y = 640 - 200 * 640 / 800 =
  // 480.
  const Case cases[] = {
      {{960, 640}, {0, 0}, {0, 640}},
      {{960, 640}, {480, 320}, {480, 320}},
      {{1920, 1080}, {1920, 1080}, {960, 0}},  // 16:9: stretched, no borders
      {{800, 800}, {400, 200}, {480, 480}},
  };
  for (const Case& c : cases) {
    HeadlessOptions options;
    options.windowSize = c.window;
    HeadlessStage stage(std::move(options));
    runner().setDesignResolution({960, 640}, ResolutionPolicy::ExactFit);
    const Vec2 gl = runner().viewToGL(c.view);
    EXPECT_NEAR(gl.x, c.gl.x, 1e-3);
    EXPECT_NEAR(gl.y, c.gl.y, 1e-3);
    const Vec2 back = runner().glToView(gl);
    EXPECT_NEAR(back.x, c.view.x, 1e-3);
    EXPECT_EQ(runner().visibleSize(), Size(960, 640));
  }
}

TEST_F(SceneRunnerTest, ASecondViewIsNeverCreated) {
  HeadlessStage stage;
  runner().createView("thisGame");
  runner().createView("other");
  EXPECT_EQ(runner().viewName(), "thisGame");
}

TEST_F(SceneRunnerTest, LifecycleAcrossAFade) {
  HeadlessStage stage;  // 30 frames per second
  stage.run(HookLayer::sceneWith("A"));
  stage.step(3);
  // Three steps have brought the clock to 0.100. The fade begins when the fourth ends, at 0.133,
  // and lasts 15 frames, to 0.633. Twenty steps reach 0.767, so the whole fade is inside the run.
  runner().replaceScene(HookLayer::sceneWith("B"), 0.5);
  stage.step(20);
  EXPECT_EQ(log, (std::vector<std::string>{
                     "A enter 0.000", "A entered 0.000",
                     "B enter 0.133",      // at the end of the step after the call
                     "A exit 0.633",       // 0.5 s later the old scene exits ...
                     "A destroyed 0.633",  // ... and is destroyed
                     "B entered 0.633",    // then the new scene's entry has finished
                 }));
}

TEST_F(SceneRunnerTest, FadeGoesThroughBlack) {
  HeadlessStage stage;
  stage.run(HookLayer::sceneWith("A"));
  // A raw pointer, so the test holds no share in the old scene and cannot keep it alive past its
  // exit.
  Scene* a = runner().runningScene();
  runner().replaceScene(HookLayer::sceneWith("B"), 0.5);
  // This step only starts the fade. The next eight and seven add up to its 15 frames.
  stage.step(1);
  EXPECT_TRUE(runner().inTransition());
  EXPECT_EQ(runner().sceneToDraw(), a);
  stage.step(8);  // 8/15 of the fade: just past the middle
  EXPECT_NE(runner().sceneToDraw(), a);
  EXPECT_GT(runner().fadeOpacity(), 230);
  stage.step(7);
  EXPECT_FALSE(runner().inTransition());
  EXPECT_EQ(runner().fadeOpacity(), 0);
}

TEST_F(SceneRunnerTest, NoTouchOrKeyIsDeliveredDuringTheFade) {
  HeadlessStage stage;
  auto scene = Scene::create();
  Node* layer = scene->add(Layer::create());
  int touches = 0, keys = 0;
  TouchListener t;
  t.onTouchBegan = [&](const Touch&) {
    ++touches;
    return true;
  };
  events().addTouchListenerWithPriority(t, -1);
  KeyListener k;
  k.onKeyReleased = [&](KeyCode) { ++keys; };
  events().addKeyListener(k, layer);
  stage.run(scene);
  stage.tap({10, 10});
  runner().replaceScene(Scene::create());
  // Without this step the fade would not have begun, and the tap and key below would still be
  // delivered.
  stage.step(1);
  stage.tap({10, 10});
  stage.key(KeyCode::Back);
  EXPECT_EQ(touches, 1);
  EXPECT_EQ(keys, 0);
  // Must outlast the default fade that replaceScene uses when no duration is given.
  stage.advance(0.6);
  stage.tap({10, 10});
  EXPECT_EQ(touches, 2);  // the fixed-priority listener outlives scenes
}

TEST_F(SceneRunnerTest, StoppedLoopStepsNothingAndRestartsWhereItWas) {
  HeadlessStage stage;
  auto scene = Scene::create();
  Node* node = scene->add(Node::create());
  // 30 units in 1 s is one unit per frame, so 15 frames give 15. The 100 steps of the stopped loop
  // must add nothing, and 15 more frames reach 30.
  node->runAction(moveTo(1.0, {30, 0}));
  stage.run(scene);
  stage.step(15);
  const uint64_t frames = runner().frameCount();
  runner().stopAnimation();
  stage.step(100);
  EXPECT_EQ(runner().frameCount(), frames);
  EXPECT_NEAR(node->positionX(), 15.0f, 1e-3);
  runner().startAnimation();
  EXPECT_EQ(runner().runningScene(), scene.get());  // the scene was not restarted
  stage.step(15);
  EXPECT_NEAR(node->positionX(), 30.0f, 1e-3);
}

TEST_F(SceneRunnerTest, EndExitsTheSceneAndStopsForGood) {
  HeadlessStage stage;
  stage.run(HookLayer::sceneWith("A"));
  runner().end();
  // Starting again after end() must have no effect, so step() still returns false.
  runner().startAnimation();
  EXPECT_FALSE(runner().step(1.0 / 30));
  EXPECT_EQ(runner().runningScene(), nullptr);
  EXPECT_EQ(log.back(), "A destroyed 0.000");
}

TEST_F(SceneRunnerTest, ReplacingFromAnActionCallbackDuringAFadeIsSafe) {
  HeadlessStage stage;
  stage.run(HookLayer::sceneWith("A"));
  auto b = HookLayer::sceneWith("B");
  b->runAction(
      seq(delayTime(0.1), callFunc([] { runner().replaceScene(HookLayer::sceneWith("C")); })));
  // Moved, so the test keeps no reference. Otherwise B would outlive its exit and "B destroyed"
  // would be missing from the expected order.
  runner().replaceScene(std::move(b));
  stage.advance(2.0);
  // B's callback fires mid-fade: A's fade completes at once and C fades in over B.
  std::vector<std::string> what;
  // Drops the time after the last space: "A enter 0.000" becomes "A enter".
  for (const std::string& line : log) what.push_back(line.substr(0, line.rfind(' ')));
  EXPECT_EQ(what, (std::vector<std::string>{"A enter", "A entered", "B enter", "A exit",
                                            "A destroyed", "B entered", "C enter", "B exit",
                                            "B destroyed", "C entered"}));
}
