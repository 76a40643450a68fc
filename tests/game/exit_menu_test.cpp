// The exit menu's timings: yes ignored while the panel comes in, the back key while opening and
// while open, "no" while closed.
#include "ads/exit_menu.h"

#include <gtest/gtest.h>

#include "game_fixture.h"
#include "settings/settings_keys.h"
#include "stage/application_service.h"

namespace {

struct ExitGame {
  GameStage game;
  exitMenu* overlay = nullptr;
  int ended = -1;
  ExitGame() {
    auto scene = stage::Scene::create();
    auto layer = stage::Layer::create();
    auto menu = exitMenu::createExitMenu(nullptr, layer.get());
    menu->setGlobalZOrder(10);
    overlay = layer->add(menu, 100);
    scene->addChild(layer);
    game.stage().run(scene);
    stage::application().setEndHandler([this](int status) { ended = status; });
  }
  stage::Vec2 at(const std::string& name) {
    return overlay->findPath("exitMenu/bg/" + name)->worldBoundingBox().center();
  }
  bool flag(const keys::BoolKey& key) { return keys::read(stage::settings(), key); }
};

}  // namespace

TEST(ExitMenu, BackOpensThePanelAndYesEndsTheAppOnlyOnceItIsIn) {
  ExitGame g;
  g.game.stage().key(stage::KeyCode::Back);
  EXPECT_TRUE(g.flag(keys::touchStateParentScene));
  EXPECT_FALSE(g.flag(keys::statusExit));
  g.game.stage().advance(0.2);
  g.game.stage().tap(g.at("yes"));  // during the first 0.5 s: nothing
  EXPECT_EQ(g.ended, -1);
  g.game.stage().advance(0.4);
  EXPECT_TRUE(g.flag(keys::statusExit));
  g.game.stage().tap(g.at("yes"));
  EXPECT_EQ(g.ended, 0);
  EXPECT_TRUE(stage::runner().hasEnded());
}

TEST(ExitMenu, BackWhileOpeningPlaysTheWayInAgainAndWhileOpenClosesIt) {
  ExitGame g;
  g.game.stage().key(stage::KeyCode::Back);
  g.game.stage().advance(0.2);
  g.game.stage().key(stage::KeyCode::Backspace);  // still opening: in again
  g.game.stage().advance(0.6);
  EXPECT_TRUE(g.flag(keys::statusExit));
  g.game.stage().key(stage::KeyCode::Back);  // open: out
  EXPECT_TRUE(g.flag(keys::touchStateParentScene));
  g.game.stage().advance(0.4);
  EXPECT_TRUE(g.flag(keys::touchStateParentScene));  // the scene stays blocked until it has left
  g.game.stage().advance(0.2);
  EXPECT_FALSE(g.flag(keys::statusExit));
  EXPECT_FALSE(g.flag(keys::touchStateParentScene));
}

TEST(ExitMenu, NoResetsBothFlagsEvenWhileClosed) {
  ExitGame g;
  keys::write(stage::settings(), keys::statusExit, true);
  keys::write(stage::settings(), keys::touchStateParentScene, true);
  // Closed, but the box of "no" is under the finger (a tap at its place above the screen).
  g.game.stage().tap(g.at("no"));
  g.game.stage().advance(0.6);
  EXPECT_FALSE(g.flag(keys::statusExit));
  EXPECT_FALSE(g.flag(keys::touchStateParentScene));
}

TEST(ExitMenu, OtherKeysAreIgnored) {
  ExitGame g;
  stage::runner().keyReleased(42);
  EXPECT_FALSE(g.flag(keys::touchStateParentScene));
}
