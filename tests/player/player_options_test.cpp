// What the player's options rest on, without a window: the screen sizes --size takes and how a
// window of that shape fits a desktop; the scenes --scene starts at, each built through the game's
// scene table as the class the trace names; the node under a point and the script path that names
// it, on the game's own scenes and on a small tree made to trip the look-up.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "player/node_path.h"
#include "player/scene_choice.h"
#include "player/window_shape.h"
#include "runner/script.h"
#include "runner/target.h"
#include "stage/backend/draw_order.h"
#include "stage/backend/headless_stage.h"
#include "stage/engine.h"
#include "stage/file_search.h"
#include "stage/node.h"
#include "stage/scene.h"
#include "stage/scene_runner.h"

namespace {

TEST(PlayerScreenSize, SizesAndDevicesAreReadAndTheRestRefused) {
  const struct {
    const char* text;
    float width, height;  // 0: refused
  } cases[] = {
      {"phone", 2400, 1080},
      {"tablet", 2048, 1536},
      {"phone-16x9", 1920, 1080},
      {"design", 960, 640},
      {"1280x720", 1280, 720},
      {"1X1", 1, 1},
      {"16384x16384", 16384, 16384},
      {"0x640", 0, 0},
      {"16385x10", 0, 0},
      {"12x", 0, 0},
      {"x12", 0, 0},
      {"12x12x", 0, 0},
      {"+5x5", 0, 0},
      {" 5x5", 0, 0},
      {"5.5x5", 0, 0},
      {"Phone", 0, 0},
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    std::string error;
    const std::optional<stage::Size> size = desktop::parseScreenSize(c.text, error);
    if (c.width == 0) {
      EXPECT_FALSE(size) << c.text;
      EXPECT_NE(error.find("phone, phone-16x9, tablet, design"), std::string::npos) << error;
    } else {
      ASSERT_TRUE(size) << c.text << ": " << error;
      EXPECT_EQ(size->width, c.width) << c.text;
      EXPECT_EQ(size->height, c.height) << c.text;
    }
  }
}

TEST(PlayerScreenSize, AWindowKeepsTheShapeWithinTheDesktopAndNeverGrows) {
  const struct {
    stage::Size pixels, desktop, window;
  } cases[] = {
      {{2400, 1080}, {1216, 760}, {1216, 547}},  // width-bound
      {{2048, 1536}, {1216, 760}, {1013, 760}},  // height-bound
      {{960, 640}, {1920, 1080}, {960, 640}},    // fits as it is
      {{2400, 1080}, {0, 0}, {2400, 1080}},      // no desktop known
      {{16384, 1}, {1000, 1000}, {1000, 1}},     // a side never goes below 1
  };
  for (const auto& c : cases) {
    const stage::Size fit = desktop::fitToDesktop(c.pixels, c.desktop);
    EXPECT_EQ(fit.width, c.window.width) << c.pixels.width << "x" << c.pixels.height;
    EXPECT_EQ(fit.height, c.window.height) << c.pixels.width << "x" << c.pixels.height;
  }
}

class PlayerOnTheStage : public ::testing::Test {
 protected:
  // The launch's search paths, as the scenes find their files after it.
  PlayerOnTheStage() : stage_(options()) {
    for (const char* path : kSearchPaths) stage::files().addSearchPath(path);
  }
  static stage::HeadlessOptions options() {
    stage::HeadlessOptions o;
    o.assetRoot = NURSERY_ASSET_DIR;
    return o;
  }
  stage::HeadlessStage stage_;
  AppDelegate app_;  // installs the scene table
};

TEST_F(PlayerOnTheStage, EveryChosenSceneIsBuiltAsTheClassTheTraceNames) {
  for (const desktop::SceneChoice& choice : desktop::kSceneChoices) {
    EXPECT_EQ(desktop::findSceneChoice(choice.name), &choice);
    EXPECT_EQ(desktop::findSceneChoice(choice.className), &choice);
    std::shared_ptr<stage::Scene> scene = desktop::createChosenScene(choice);
    ASSERT_NE(scene, nullptr) << choice.name;
    EXPECT_EQ(scene->contentTypeName(), choice.className) << choice.name;
  }
  EXPECT_EQ(desktop::findSceneChoice("1")->className, std::string("GamePlaySceneSpa"));
  EXPECT_EQ(desktop::findSceneChoice("7")->className, std::string("GamePlaySceneSelection"));
  EXPECT_EQ(desktop::findSceneChoice("0"), nullptr);  // the menu has no number
  EXPECT_EQ(desktop::findSceneChoice("8"), nullptr);
  EXPECT_EQ(desktop::findSceneChoice("Policy"), nullptr);
  EXPECT_EQ(desktop::findSceneChoice("spa "), nullptr);
}

// On every scene --scene reaches, a few seconds in: each shown node with a picture that gets a
// path is found again by that path, most of them get one, and the node under the centre of a
// node that nothing covers is that node.
TEST_F(PlayerOnTheStage, ScriptPathsOfTheGameNodesResolveBackToThem) {
  for (const desktop::SceneChoice& choice : desktop::kSceneChoices) {
    stage_.run(desktop::createChosenScene(choice));
    stage_.advance(7.0);
    ASSERT_EQ(stage::runner().runningScene()->contentTypeName(), choice.className);
    std::vector<stage::Node*> order;
    stage::collectDrawOrder(stage::runner().runningScene(), order, true);
    int pictures = 0, named = 0, underThemselves = 0;
    for (stage::Node* node : order) {
      if (node->picture().empty() || !desktop::isShown(node) || node->displayedOpacity() == 0 ||
          node->worldBoundingBox().isEmpty()) {
        continue;
      }
      ++pictures;
      const std::optional<std::string> path = desktop::scriptPathOf(node);
      if (path) {
        ++named;
        desktop::Target target;
        std::string error;
        ASSERT_TRUE(desktop::parseTarget(*path, target, error)) << *path;
        EXPECT_EQ(desktop::findTargetNode(target), node) << choice.name << ": " << *path;
      }
      const stage::Vec2 centre = node->worldBoundingBox().center();
      stage::Node* under = desktop::nodeUnder(centre);
      ASSERT_NE(under, nullptr) << choice.name;
      if (under == node) ++underThemselves;
      EXPECT_TRUE(under->worldBoundingBox().containsPoint(centre));
    }
    EXPECT_GT(named * 2, pictures) << choice.name << ": " << named << " of " << pictures;
    EXPECT_GT(underThemselves, 0) << choice.name;
  }
}

TEST(PlayerNodePath, TheShortestPathThatFindsTheNodeItselfOrNone) {
  stage::HeadlessStage stage;
  auto scene = stage::Scene::create();
  auto layer = stage::Node::create();
  stage::Node* root = scene->addChild(layer);
  auto add = [](stage::Node* parent, const std::string& name) {
    stage::Node* child = parent->addChild(stage::Node::create());
    child->setName(name);
    return child;
  };
  stage::Node* first = add(add(root, "left"), "button");
  stage::Node* box = add(root, "box");
  stage::Node* second = add(box, "button");
  stage::Node* nameless = add(box, "");
  stage::Node* underNameless = add(nameless, "deep");
  stage::Node* coordinates = add(box, "1,2");
  stage::Node* picture = add(box, "@home.png");
  stage.run(scene);
  stage.step();

  EXPECT_EQ(desktop::scriptPathOf(first), "button");  // found first, depth-first
  EXPECT_EQ(desktop::scriptPathOf(second), "box/button");
  EXPECT_EQ(desktop::scriptPathOf(box), "box");
  EXPECT_EQ(desktop::scriptPathOf(underNameless), "deep");
  EXPECT_EQ(desktop::scriptPathOf(nameless), std::nullopt);
  EXPECT_EQ(desktop::scriptPathOf(coordinates), std::nullopt);
  EXPECT_EQ(desktop::scriptPathOf(picture), std::nullopt);
  EXPECT_EQ(desktop::scriptPathOf(nullptr), std::nullopt);
  EXPECT_EQ(desktop::nodeUnder({480, 320}), nullptr);  // nothing here shows a picture
}

}  // namespace
