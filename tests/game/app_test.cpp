// The launch: its exact order, the view set-up, and background/foreground.
#include <gtest/gtest.h>

#include "app/app_delegate.h"
#include "game_fixture.h"
#include "stage/file_search.h"

namespace {

// A first scene that notes when it is built.
class FirstLayer : public stage::Layer {
 public:
  // Logs before the base class runs, which puts the moment of building into the same journal as
  // settings and messages, where its place in the launch order can be compared.
  bool init() override {
    stage::log("test", "first scene built");
    return stage::Layer::init();
  }
  std::string typeName() const override { return "FirstLayer"; }
};

// The factory is static and outlives each test, so it is set before and reset after. Left in
// place, it would make later launches in the same program, such as those of the boot tests, start
// with FirstLayer instead of Policy.
class LaunchTest : public testing::Test {
 protected:
  void SetUp() override {
    AppDelegate::setFirstSceneFactory([] {
      auto scene = stage::Scene::create();
      scene->addChild(stage::Node::make<FirstLayer>());
      return scene;
    });
  }
  void TearDown() override { AppDelegate::setFirstSceneFactory(nullptr); }
};

}  // namespace

TEST_F(LaunchTest, RunsItsStepsInOrder) {
  GameStage game;
  AppDelegate app;
  ASSERT_TRUE(app.applicationDidFinishLaunching());
  // The whole journal is compared, so an extra, missing or moved line fails. The scene is built
  // near the start but only begins to run as the last step, after the settings are reset and the
  // banner is requested.
  EXPECT_EQ(game.journal(), (std::vector<std::string>{
                                "log app: app delegATE",
                                "log test: first scene built",
                                "setting isAdLoaded=false",
                                "setting statusExit=false",
                                "setting touchStateParentScene=false",
                                "log app: appl delegate 1",
                                "setting unityAdLoaded=false",
                                "bridge {\"calling_method_name\":\"loadAdMobBanner\"}",
                                "log app: appl delegate 2",
                                "scene FirstLayer",
                            }));
  const stage::SceneRunner& runner = stage::runner();
  EXPECT_EQ(runner.viewName(), "thisGame");
  EXPECT_FALSE(runner.displayStats());
  EXPECT_DOUBLE_EQ(runner.animationInterval(), 1.0 / 30.0);
  EXPECT_EQ(runner.designSize(), stage::Size(960, 640));
  EXPECT_EQ(stage::files().searchPaths(),
            (std::vector<std::string>{"Armature", "misc", "scenes", "sounds", "adLoading"}));
  EXPECT_FALSE(runner.inTransition());  // the first scene runs without a transition
}

TEST_F(LaunchTest, KeepsAnExistingViewAndStretchesAnyScreen) {
  GameStage game;
  stage::runner().createView("platform");
  // The axes scale by different factors, 960/1280 = 0.75 across and 640/1024 = 0.625 down. The
  // view counts y from the top and the stage from the bottom, so the top right corner {1280, 0}
  // lands on (960, 640) only if both axes are filled.
  setWindowSizeInPixels({1280, 1024});  // 5:4: stretched, not letter-boxed
  AppDelegate app;
  app.applicationDidFinishLaunching();
  EXPECT_EQ(stage::runner().viewName(), "platform");
  EXPECT_EQ(deviceSceneHeight(), 1024);
  const stage::Vec2 corner = stage::runner().viewToGL({1280, 0});
  EXPECT_NEAR(corner.x, 960, 1e-3);
  EXPECT_NEAR(corner.y, 640, 1e-3);
}

TEST_F(LaunchTest, BackgroundAndForegroundOnlyStopAndRestartTheLoop) {
  GameStage game;
  AppDelegate app;
  app.applicationDidFinishLaunching();
  stage::Scene* scene = stage::runner().runningScene();
  // Cleared after the launch, so the empty journal at the end speaks for the switch to the
  // background and back alone.
  game.clear();
  app.applicationDidEnterBackground();
  // While the loop is stopped a step is refused and returns false; the same call succeeds after
  // the return to the foreground.
  EXPECT_FALSE(stage::runner().step(1.0 / 30));
  app.applicationWillEnterForeground();
  EXPECT_TRUE(stage::runner().step(1.0 / 30));
  EXPECT_EQ(stage::runner().runningScene(), scene);
  EXPECT_TRUE(game.journal().empty());  // no setting, no message, no new scene
}
