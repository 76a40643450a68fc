// The grown-ups' gate, built whatever the build setting: its questions, which touches and keys
// close it and what they open, what the scene below hears meanwhile, and that the build setting
// decides whether the game's URLs wait behind it; and, as a child would tap, that no single tap
// on the menu opens anything and only the asked number opens the address.
#include "shared/parental_gate.h"

#include <gtest/gtest.h>

#include <set>

#include "ads/exit_menu.h"
#include "build_settings.h"
#include "game_fixture.h"
#include "settings/settings_keys.h"
#include "shared/scene_table.h"
#include "stage/application_service.h"
#include "stage/event_dispatcher.h"
#include "stage/sprite.h"

namespace {

// A scene whose layer counts the touches it hears, with an exit menu on it as the activities
// have, and every URL the game asks to open.
struct GateGame {
  GameStage game;
  stage::Layer* layer = nullptr;
  exitMenu* exit = nullptr;
  int sceneTouches = 0;
  std::vector<std::string> urls;

  GateGame() {
    auto scene = stage::Scene::create();
    auto l = stage::Layer::create();
    stage::TouchListener touch;
    touch.swallowTouches = true;
    touch.onTouchBegan = [this](const stage::Touch&) {
      ++sceneTouches;
      return true;
    };
    stage::events().addTouchListener(touch, l.get());
    auto menu = exitMenu::createExitMenu(nullptr, l.get());
    menu->setGlobalZOrder(10);
    exit = l->add(menu, 100);
    layer = scene->add(l);
    game.stage().run(scene);
    stage::application().setUrlHandler([this](const std::string& url) { urls.push_back(url); });
  }
  ~GateGame() { stage::application().setUrlHandler({}); }

  ParentalGate* show(const std::string& url = "market://details?id=test") {
    return ParentalGate::showOver(game.stage().scene(), url);
  }
  static stage::Vec2 at(ParentalGate* gate, const std::string& name) {
    return gate->findPath("parentalGate/bg/" + name)->worldBoundingBox().center();
  }
  static std::string pictureOf(ParentalGate* gate, const std::string& name) {
    return gate->findPath("parentalGate/bg/" + name)->picture();
  }
  bool parentBlocked() { return keys::read(stage::settings(), keys::touchStateParentScene); }
};

std::string number(int n) {
  return "parentalGate/number" + std::to_string(n) + ".png";
}

}  // namespace

TEST(ParentalGate, EveryQuestionHasThreeDifferentNumbersOneOfThemAskedAndShowsThem) {
  GateGame g;
  std::set<int> asked;
  std::set<int> rightSlots;
  for (int round = 0; round < 300; ++round) {
    ParentalGate* gate = g.show();
    ASSERT_NE(gate, nullptr);
    const int n = gate->askedNumber();
    ASSERT_GE(n, ParentalGate::kLowest);
    ASSERT_LE(n, ParentalGate::kHighest);
    std::set<int> shown;
    for (int slot = 0; slot < ParentalGate::kAnswers; ++slot) {
      const int m = gate->numberOn(slot);
      EXPECT_GE(m, ParentalGate::kLowest);
      EXPECT_LE(m, ParentalGate::kHighest);
      shown.insert(m);
      EXPECT_EQ(GateGame::pictureOf(gate, "answer" + std::to_string(slot + 1)), number(m));
    }
    ASSERT_EQ(shown.size(), 3u) << "round " << round;
    ASSERT_GE(gate->rightSlot(), 0);
    EXPECT_EQ(GateGame::pictureOf(gate, "question"),
              "parentalGate/ask" + std::to_string(n) + ".png");
    asked.insert(n);
    rightSlots.insert(gate->rightSlot());
    g.game.stage().tap(GateGame::at(gate, "cross"));
    ASSERT_EQ(ParentalGate::current(), nullptr);
  }
  // The draws reach every number and every slot: nothing a child could learn by heart.
  EXPECT_EQ(asked.size(), size_t(ParentalGate::kHighest - ParentalGate::kLowest + 1));
  EXPECT_EQ(rightSlots.size(), 3u);
  EXPECT_TRUE(g.urls.empty());
}

TEST(ParentalGate, TheContentPackHasBothPicturesOfEveryNumberItMayAsk) {
  GameStage game;
  for (int n = ParentalGate::kLowest; n <= ParentalGate::kHighest; ++n) {
    for (const std::string& picture :
         {"parentalGate/ask" + std::to_string(n) + ".png", number(n)}) {
      auto sprite = stage::Sprite::create();
      EXPECT_TRUE(sprite->setPicture(picture)) << picture;
    }
  }
}

TEST(ParentalGate, OnlyTheRightNumberOpensTheAddressAndEveryWayOutClosesTheGate) {
  enum class Way { Right, Wrong, Cross, Back, Backspace };
  const struct {
    Way way;
    bool opens;
  } cases[] = {{Way::Right, true},
               {Way::Wrong, false},
               {Way::Cross, false},
               {Way::Back, false},
               {Way::Backspace, false}};
  for (const auto& c : cases) {
    GateGame g;
    ParentalGate* gate = g.show("https://example.org/page");
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(g.parentBlocked());
    const int right = gate->rightSlot();
    switch (c.way) {
      case Way::Right:
        g.game.stage().tap(GateGame::at(gate, "answer" + std::to_string(right + 1)));
        break;
      case Way::Wrong:
        g.game.stage().tap(GateGame::at(gate, "answer" + std::to_string((right + 1) % 3 + 1)));
        break;
      case Way::Cross:
        g.game.stage().tap(GateGame::at(gate, "cross"));
        break;
      case Way::Back:
        g.game.stage().key(stage::KeyCode::Back);
        break;
      case Way::Backspace:
        g.game.stage().key(stage::KeyCode::Backspace);
        break;
    }
    const int way = static_cast<int>(c.way);
    EXPECT_EQ(ParentalGate::current(), nullptr) << way;
    EXPECT_EQ(g.game.stage().find("parentalGate"), nullptr) << way;
    EXPECT_EQ(g.urls, c.opens ? std::vector<std::string>{"https://example.org/page"}
                              : std::vector<std::string>{})
        << way;
    // The scene heard none of it, its exit panel stayed shut, and it hears the next touch.
    EXPECT_EQ(g.sceneTouches, 0) << way;
    g.game.stage().advance(0.6);
    EXPECT_FALSE(g.parentBlocked()) << way;
    EXPECT_FALSE(keys::read(stage::settings(), keys::statusExit)) << way;
    g.game.stage().tap({480, 320});
    EXPECT_EQ(g.sceneTouches, 1) << way;
  }
}

TEST(ParentalGate, WhileUpItTakesEveryTouchAndIgnoresOtherKeys) {
  GateGame g;
  ParentalGate* gate = g.show();
  // The shade, the panel, the question and the screen's corners are no answer.
  for (stage::Vec2 p : {stage::Vec2{5, 5}, stage::Vec2{955, 635}, GateGame::at(gate, "question"),
                        GateGame::at(gate, "title"), stage::Vec2{480, 160}}) {
    g.game.stage().tap(p);
  }
  stage::runner().keyReleased(42);
  g.game.stage().advance(2);
  EXPECT_EQ(ParentalGate::current(), gate);
  EXPECT_EQ(g.sceneTouches, 0);
  EXPECT_TRUE(g.parentBlocked());
  EXPECT_TRUE(g.urls.empty());
  // A second address while one gate is up puts up no other gate.
  EXPECT_EQ(g.show("https://example.org/other"), nullptr);
  EXPECT_EQ(gate->url(), "market://details?id=test");
}

TEST(ParentalGate, AGateLeavingWithItsSceneLeavesNoSceneDeaf) {
  GateGame g;
  ASSERT_NE(g.show(), nullptr);
  g.game.stage().run(stage::Scene::create());
  g.game.stage().advance(0.6);
  EXPECT_EQ(ParentalGate::current(), nullptr);
  EXPECT_FALSE(g.parentBlocked());
}

TEST(ParentalGate, TheBuildSettingDecidesWhetherTheGameUrlsWaitBehindIt) {
  GateGame g;
  openOutsideUrl("market://search?q=test");
  if (build_settings::kParentalGate) {
    ParentalGate* gate = ParentalGate::current();
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(g.urls.empty());
    g.game.stage().tap(GateGame::at(gate, "answer" + std::to_string(gate->rightSlot() + 1)));
  } else {
    EXPECT_EQ(ParentalGate::current(), nullptr);
  }
  EXPECT_EQ(g.urls, std::vector<std::string>{"market://search?q=test"});
}

namespace {

// The main menu as the first scene, past its welcome, with every URL it asks for: a child's
// taps anywhere on it.
struct MenuGame {
  GameStage game;
  std::vector<std::string> urls;
  stage::Rect play;
  MenuGame() {
    game.stage().run(createMainMenuScene());
    game.stage().advance(2);
    stage::application().setUrlHandler([this](const std::string& url) { urls.push_back(url); });
    // Play pulses: keep well clear of its largest box.
    const stage::Rect box = game.stage().find("main/play")->worldBoundingBox();
    const float margin = 0.2f * box.size.width;
    play = {box.minX() - margin, box.minY() - margin, box.size.width + 2 * margin,
            box.size.height + 2 * margin};
  }
  ~MenuGame() { stage::application().setUrlHandler({}); }
};

}  // namespace

TEST(ParentalGate, InTheGateBuildNoSingleTapOnTheMenuOpensAnything) {
  if (!build_settings::kParentalGate) GTEST_SKIP() << "built without NURSERY_PARENTAL_GATE";
  MenuGame m;
  int gates = 0;
  for (float y = 4; y < 640; y += 16) {
    for (float x = 4; x < 960; x += 16) {
      if (m.play.containsPoint({x, y})) continue;  // play leaves the menu
      m.game.stage().tap({x, y});
      ASSERT_TRUE(m.urls.empty()) << x << "," << y;
      if (ParentalGate::current()) {
        ++gates;
        m.game.stage().key(stage::KeyCode::Back);
      }
      ASSERT_EQ(runningLayer(), "MainMenu") << x << "," << y;
    }
  }
  EXPECT_GT(gates, 0);  // the store buttons were found and each put a gate up
}

TEST(ParentalGate, WithTheGateUpOnlyATapOnTheAskedNumberOpensTheAddress) {
  MenuGame m;
  auto putUp = [&] {
    ParentalGate* gate = ParentalGate::showOver(m.game.stage().scene(), "market://gate");
    EXPECT_NE(gate, nullptr);
    return gate;
  };
  ParentalGate* gate = putUp();
  int opened = 0;
  for (float y = 8; y < 640; y += 24) {
    for (float x = 8; x < 960; x += 24) {
      const stage::Rect right =
          gate->findPath("parentalGate/bg/answer" + std::to_string(gate->rightSlot() + 1))
              ->worldBoundingBox();
      const bool onRight = right.containsPoint({x, y});
      m.game.stage().tap({x, y});
      ASSERT_EQ(m.urls.size(), size_t(opened + (onRight ? 1 : 0))) << x << "," << y;
      opened = static_cast<int>(m.urls.size());
      if (!ParentalGate::current()) gate = putUp();
    }
  }
  EXPECT_GT(opened, 0);
}
