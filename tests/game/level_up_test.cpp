// The level-end overlay: activity numbers, the celebration delay and the three buttons.
#include "shared/level_up.h"

#include <gtest/gtest.h>

#include "game_fixture.h"
#include "shared/scene_table.h"

namespace {

// A scene with a plain stage::Layer that holds the overlay, so runningLayer() gives "Layer" until
// a button or call leaves it. The game is the first member because the engine must exist before
// any node is made. The overlay pointer is borrowed from the scene tree: don't use it once another
// scene has taken over.
struct OverlayGame {
  GameStage game;
  LevelUp* overlay = nullptr;
  explicit OverlayGame(uint32_t level) {
    auto scene = stage::Scene::create();
    auto layer = stage::Layer::create();
    overlay = layer->add(LevelUp::createLevelUp(nullptr, layer.get(), level), 20);
    scene->addChild(layer);
    game.stage().run(scene);
  }
  stage::Vec2 button(const std::string& name) {
    return overlay->findPath("levelUp/black/bg/" + name)->worldBoundingBox().center();
  }
};

}  // namespace

TEST(LevelUp, RunSceneNumberOpensActivitiesOneToSixAndTheHubAtSeven) {
  struct Case {
    uint32_t n;
    const char* layer;
  };
  // Numbers outside 1 to 7 open nothing: the overlay's own scene keeps running.
  for (const Case& c : {Case{0, "Layer"}, Case{8, "Layer"}, Case{1, "GamePlaySceneSpa"},
                        Case{6, "GamePlaySceneArtsCrafts"}, Case{7, "GamePlaySceneSelection"}}) {
    // A fresh game for each number, since a number that opens something replaces the scene that
    // holds the overlay.
    OverlayGame g(1);
    g.overlay->runSceneNumber(c.n);
    g.game.stage().advance(0.6);
    EXPECT_EQ(runningLayer(), c.layer) << c.n;
  }
}

TEST(LevelUp, ButtonsWaitForTheCelebration) {
  struct Case {
    void (LevelUp::*show)();
    // Seconds after the show call, probed 0.1 s to either side: for 1.67 the overlay must still be
    // disabled at 1.57 and enabled at 1.77.
    double ignoredUntil;
    bool completionSound;
  };
  for (const Case& c :
       {Case{&LevelUp::showLevelEnd, 1.67, true}, Case{&LevelUp::showGameEnd, 1.17, false}}) {
    OverlayGame g(1);
    g.game.clear();
    (g.overlay->*c.show)();
    // Checked before time advances, so the sound has to come from the show call itself.
    EXPECT_EQ(g.game.has("sound sounds/completion.mp3"), c.completionSound);
    g.game.stage().advance(c.ignoredUntil - 0.1);
    EXPECT_FALSE(g.overlay->isEnabled());
    g.game.stage().advance(0.2);
    EXPECT_TRUE(g.overlay->isEnabled());
  }
}

TEST(LevelUp, ATouchBesideTheButtonsOnlyPlaysTheSelectionSound) {
  OverlayGame g(2);
  g.overlay->showLevelEnd();
  g.game.stage().advance(2.0);
  // Cleared after the wait, because the whole journal is compared below and must hold only what
  // the tap causes.
  g.game.clear();
  g.game.stage().tap({20, 20});
  EXPECT_EQ(g.game.journal(),
            (std::vector<std::string>{"effects stopped", "sound sounds/selection.mp3"}));
  // Leaves time for a delayed scene change to show itself.
  g.game.stage().advance(1.0);
  EXPECT_EQ(runningLayer(), "Layer");
}

// The festival's overlay (level 3): home opens the hub, next the activity after it, replay itself.
TEST(LevelUp, HomeNextAndReplayLeave) {
  struct Case {
    const char* button;
    const char* opens;
  };
  for (const Case& c : {Case{"home", "GamePlaySceneSelection"}, Case{"next", "GamePlaySceneEating"},
                        Case{"replay", "GamePlaySceneFestival"}}) {
    OverlayGame g(3);
    g.overlay->showLevelEnd();
    g.game.stage().advance(2.0);
    g.game.stage().tap(g.button(c.button));
    g.game.stage().advance(0.6);
    EXPECT_EQ(runningLayer(), c.opens) << c.button;
  }
}

TEST(LevelUp, AnInvisibleNextButtonDoesNothing) {
  OverlayGame g(3);
  g.overlay->showLevelEnd();
  g.game.stage().advance(2.0);
  stage::Node* next = g.overlay->findPath("levelUp/black/bg/next");
  next->setVisible(false);
  // Level and waits match the test above, where this button leaves, so visibility is the only
  // difference.
  g.game.stage().tap(next->worldBoundingBox().center());
  g.game.stage().advance(0.6);
  EXPECT_EQ(runningLayer(), "Layer");
}
