// The boot and splash scenes: their settings, their timings and the hand-over to the main menu.
#include <gtest/gtest.h>

#include "app/app_delegate.h"
#include "game_fixture.h"
#include "settings/settings_keys.h"
#include "stage/sprite.h"

TEST(Boot, PolicyResetsThePerRunKeysAndHandsOverAfterPointFourSeconds) {
  GameStage game;
  // A previous run left sound off and the gate closed.
  stage::settings().setBool("soundState", false);
  stage::settings().setBool("touchState", false);
  game.clear();
  AppDelegate app;
  app.applicationDidFinishLaunching();
  EXPECT_EQ(runningLayer(), "Policy");
  const std::vector<std::string> expected = {
      "setting touchState=true",  // every scene opens the gate when it is made
      "setting scaleY=false",
      "setting adData=0",
      "setting soundState=true",
      "setting effectState=true",
      "setting firstStart=true",
      "setting touchState=true",
      "setting bannerAllowed=false",
      "setting useCase=2",
      "setting load=5",
      "setting show=1"};
  std::vector<std::string> policyWrites;
  for (const std::string& line : game.lines("setting ")) {
    if (std::find(expected.begin(), expected.end(), line) != expected.end())
      policyWrites.push_back(line);
  }
  EXPECT_EQ(policyWrites, expected);
  EXPECT_TRUE(game.has("log policy: policy 1"));

  game.stage().advance(0.35);
  EXPECT_EQ(runningLayer(), "Policy");
  game.stage().advance(0.1);
  EXPECT_EQ(runningLayer(), "Splash");
}

TEST(Boot, SplashWritesItsKeysShowsTheLoadingScreenAndOpensTheMainMenu) {
  GameStage game;
  AppDelegate app;
  app.applicationDidFinishLaunching();
  game.stage().advance(0.45);
  ASSERT_EQ(runningLayer(), "Splash");
  stage::SettingsStore& store = stage::settings();
  EXPECT_TRUE(store.getBool("laodingImages"));
  EXPECT_EQ(store.getString("rulesMetaResponce"), "NULL");
  EXPECT_EQ(store.getString("rulesExitMetaResponce"), "NULL");
  EXPECT_EQ(store.getString("newImagePath"), "NULL");
  EXPECT_FALSE(store.getBool("downloadThumbImageComplete", true));
  EXPECT_FALSE(store.getBool("touchState", true));  // the loading screen closes the gate
  EXPECT_TRUE(game.has("log splash: splash entry here  splash entry here....1"));
  EXPECT_TRUE(game.has("log splash: splash entry here  splash entry here....2"));

  stage::Node* splash = stage::runner().runningScene()->children().front().get();
  std::vector<std::string> pictures;
  for (const auto& child : splash->children()) {
    pictures.push_back(child->picture() + "@" + std::to_string(child->localZOrder()));
  }
  EXPECT_EQ(pictures, (std::vector<std::string>{"adLoading/bg.png@30", "adLoading/title.png@30",
                                                "adLoading/loading.png@30"}));
  EXPECT_EQ(splash->children()[2]->position(), stage::Vec2(480, 320 - 0.34f * 640));
  EXPECT_EQ(splash->children()[0]->rotation(), 0.0f);  // landscape: not turned

  // Touches during the splash change nothing.
  game.clear();
  game.stage().tap({480, 320});
  EXPECT_TRUE(game.journal().empty());

  game.stage().advance(2.8);  // 3 s after the loading screen, minus what has passed
  EXPECT_EQ(runningLayer(), "Splash");
  game.stage().advance(0.2);
  EXPECT_EQ(runningLayer(), "MainMenu");
  EXPECT_TRUE(game.has("log splash: Main Call"));
}
