// The front end where a script can't look: the menu's physics edge box, which activity each house
// asks the table for, the chosen guard, and the back button's priority over a house under it.
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "scenes/front/main_menu.h"
#include "scenes/front/selection.h"
#include "shared/scene_table.h"
#include "stage/event_dispatcher.h"

namespace {

std::string layerOf(const std::shared_ptr<stage::Scene>& scene) {
  return scene && scene->childCount() ? scene->contentTypeName() : "";
}

// A hub running as the first scene; `hub` keeps it alive after it has been replaced.
struct HubGame {
  GameStage game;
  std::shared_ptr<GamePlaySceneSelection> hub;
  HubGame() {
    auto scene = stage::Scene::create();
    hub = stage::Node::make<GamePlaySceneSelection>();
    scene->addChild(hub);
    game.stage().run(scene);
  }
  stage::Vec2 centreOf(const std::string& path) {
    stage::Node* node = game.stage().find(path);
    EXPECT_NE(node, nullptr) << path;
    return node ? node->worldBoundingBox().center() : stage::Vec2{};
  }
};

}  // namespace

TEST(MainMenu, ItsSceneHasAPhysicsWorldAndAnEdgeBoxTallerThanTheScreen) {
  GameStage game;
  auto scene = createMainMenuScene();
  ASSERT_NE(scene->physicsWorld(), nullptr);
  ASSERT_EQ(layerOf(scene), "MainMenu");
  const stage::Node* edges = nullptr;
  for (const auto& child : scene->children().front()->children()) {
    if (child->physicsBody()) edges = child.get();
  }
  ASSERT_NE(edges, nullptr);
  EXPECT_EQ(edges->position(), stage::Vec2(480, 320));
  EXPECT_EQ(edges->physicsBody()->size().width, 960.0f);
  EXPECT_EQ(edges->physicsBody()->size().height, 840.0f);
  EXPECT_EQ(edges->physicsBody()->border(), 3.0f);
}

TEST(Selection, EachHouseOpensWhatTheTableGivesForItsActivity) {
  for (int house = 1; house <= GamePlaySceneSelection::kHouses; ++house) {
    SCOPED_TRACE(house);
    HubGame g;
    g.game.clear();
    g.game.stage().tap(g.centreOf("houses/home" + std::to_string(house)));
    EXPECT_TRUE(g.game.has("sound sounds/selection.mp3"));
    // Houses 4 to 6 mark themselves chosen (1 to 3); the first three leave without.
    EXPECT_EQ(g.hub->chosen(), house >= 4 ? house - 3 : 0);
    g.game.stage().advance(0.6);
    EXPECT_EQ(runningLayer(), layerOf(createActivityScene(house)));
  }
}

TEST(Selection, TheBackButtonWinsOverAHouseUnderIt) {
  HubGame g;
  stage::Node* back = g.game.stage().find("home_49");
  ASSERT_NE(back, nullptr);
  g.game.stage().find("houses/home4")->setPosition(back->position());
  g.game.stage().tap(back->position());
  EXPECT_EQ(g.hub->chosen(), 0);
  g.game.stage().advance(0.6);
  EXPECT_EQ(runningLayer(), "MainMenu");
}

TEST(Selection, TheSceneBuiltByALeavingHubStillHearsTouches) {
  HubGame g;
  g.game.stage().tap(g.centreOf("home_49"));
  g.game.stage().advance(0.6);
  ASSERT_EQ(runningLayer(), "MainMenu");
  // The menu was built after the hub had removed every listener, so its own are in place.
  EXPECT_GT(stage::events().listenerCount(), 0u);
}
