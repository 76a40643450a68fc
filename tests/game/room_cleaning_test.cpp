// Room cleaning where a script can't reach: a second finger. While a bin item is dragged no
// other touch is taken at all, not even home or next; while a toy is dragged home and next still
// work, and a second toy cannot be picked.
#include "scenes/activities/room_cleaning/room_cleaning.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game_fixture.h"
#include "stage/scene_file.h"
#include "stage/timeline.h"

namespace {

constexpr int kFirst = 0;
constexpr int kSecond = 1;
const stage::Vec2 kHome{616.88f, 596.19f};
const stage::Vec2 kNext{746.88f, 596.19f};
const stage::Vec2 kOpenFloor{300, 420};  // over no item and no container

struct RoomGame {
  GameStage game;
  std::shared_ptr<GamePlaySceneRoomCleaning> room;
  RoomGame() {
    auto scene = stage::Scene::create();
    room = stage::Node::make<GamePlaySceneRoomCleaning>();
    scene->addChild(room);
    game.stage().run(scene);
    game.stage().advance(2.0);
    game.clear();
  }
  stage::Vec2 centreOf(const std::string& path) {
    stage::Node* node = game.stage().find(path);
    EXPECT_NE(node, nullptr) << path;
    return node ? node->worldBoundingBox().center() : stage::Vec2{};
  }
  // Finger `id` takes the item at `path` and carries it over open floor.
  void carry(const std::string& path, int id) {
    game.stage().touchDown(centreOf(path), id);
    game.stage().step(1);
    game.stage().touchMove(kOpenFloor, id);
    game.stage().step(1);
  }
};

}  // namespace

TEST(RoomCleaningSecondFinger, WhileABinItemIsDraggedNothingElseAnswers) {
  struct Case {
    const char* name;
    stage::Vec2 at;    // where the second finger goes,
    const char* onto;  // or onto this node
  };
  const Case cases[] = {
      {"home", kHome, nullptr},
      {"next", kNext, nullptr},
      {"a toy", {}, "itemCollection/boxItem1"},
      {"another bin item", {}, "itemCollection/binItem2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoomGame g;
    const stage::Vec2 at = c.onto ? g.centreOf(c.onto) : c.at;
    g.carry("itemCollection/binItem0", kFirst);
    ASSERT_TRUE(g.room->isTouchBlocked());
    g.game.clear();
    g.game.stage().touchDown(at, kSecond);
    g.game.stage().step(1);
    g.game.stage().touchUp(at, kSecond);
    g.game.stage().advance(1.0);
    EXPECT_TRUE(g.game.lines("sound").empty());
    EXPECT_FALSE(g.game.has("effects stopped"));
    EXPECT_EQ(runningLayer(), "GamePlaySceneRoomCleaning");
    EXPECT_FALSE(g.room->isBusy());  // no toy was picked
    // The first finger still carries its item; let go, it flies home and the room answers again.
    g.game.stage().touchUp(kOpenFloor, kFirst);
    EXPECT_TRUE(g.room->isTouchBlocked());
    g.game.stage().advance(0.6);
    EXPECT_FALSE(g.room->isTouchBlocked());
  }
}

TEST(RoomCleaningSecondFinger, WhileAToyIsDraggedHomeAndNextStillLeave) {
  struct Case {
    const char* name;
    stage::Vec2 at;
    const char* opens;
  };
  const Case cases[] = {
      {"home", kHome, "GamePlaySceneSelection"},
      {"next", kNext, "GamePlaySceneFestival"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoomGame g;
    g.carry("itemCollection/boxItem0", kFirst);
    ASSERT_TRUE(g.room->isBusy());
    g.game.clear();
    g.game.stage().touchDown(c.at, kSecond);
    EXPECT_TRUE(g.game.has("sound sounds/selection.mp3"));
    EXPECT_TRUE(g.game.has("setting HandPointerPosition=2"));
    g.game.stage().advance(0.6);
    EXPECT_EQ(runningLayer(), c.opens);
  }
}

TEST(RoomCleaningSecondFinger, WhileAToyIsDraggedASecondToyStaysPut) {
  RoomGame g;
  g.carry("itemCollection/boxItem0", kFirst);
  stage::Node* second = g.game.stage().find("itemCollection/boxItem1");
  ASSERT_NE(second, nullptr);
  const stage::Vec2 home = second->position();
  g.game.stage().touchDown(g.centreOf("itemCollection/boxItem1"), kSecond);
  g.game.stage().step(1);
  g.game.stage().touchMove({700, 450}, kSecond);
  g.game.stage().step(1);
  // The second finger's moves carry the toy already picked, not the one it touched.
  EXPECT_EQ(second->position(), home);
  EXPECT_EQ(g.game.stage().find("itemCollection/boxItem0")->position(), stage::Vec2(700, 450));
}

// The frames the code pauses its timelines on must show the room at rest: the broom in its place
// with the hand hint over the patch it sweeps, nothing mid-pulse.
TEST(RoomCleaningContent, TheRestFramesShowTheRoomAtRest) {
  GameStage game;
  struct Case {
    const char* file;
    int frame;
    const char* node;  // relative to the file's root
    stage::Vec2 position;
    bool checkPosition;
    float scale;
  };
  const Case cases[] = {
      {"roomCleaning.csb", 40, "broom", {312.56f, 166.76f}, true, 1},
      {"roomCleaning.csb", 40, "hand", {505, 100}, true, 1},  // over the dust
      {"roomCleaning.csb", 110, "broom", {775.9f, 277.33f}, true, 1},
      {"roomCleaning.csb", 110, "hand", {645, 205}, true, 1},  // over the water
      {"itemCollection.csb", 10, "boxItem0", {}, false, 1},
      {"itemCollection.csb", 10, "binItem5", {}, false, 1},
      {"itemBox.csb", 10, "", {}, false, 1},
      {"itemBox.csb", 50, "", {}, false, 1},
      {"dustBin.csb", 10, "", {}, false, 1},
      {"bedMaking.csb", 340, "btn3", {}, false, 1},
      {"bedMaking.csb", 390, "btn4", {}, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " frame " + std::to_string(c.frame) + " " + c.node);
    std::shared_ptr<stage::Node> root = stage::loadSceneFile(c.file);
    ASSERT_NE(root, nullptr);
    stage::Timeline* timeline = stage::runTimeline(root.get(), stage::loadTimeline(c.file));
    ASSERT_NE(timeline, nullptr);
    ASSERT_GE(timeline->length(), c.frame);
    timeline->gotoFrameAndPause(c.frame);
    const stage::Node* node = *c.node ? root->findPath(c.node) : root.get();
    ASSERT_NE(node, nullptr);
    if (c.checkPosition) {
      EXPECT_EQ(node->position(), c.position);
    }
    EXPECT_FLOAT_EQ(node->scaleX(), c.scale);
    EXPECT_FLOAT_EQ(node->scaleY(), c.scale);
  }
}
