// Arts and crafts where a script can't look: the two grids of four items that share one page,
// the top bar without next, and where each button of the game-end overlay leads.
#include "scenes/activities/arts_crafts/arts_crafts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_fixture.h"
#include "shared/level_up.h"
#include "shared/scene_table.h"
#include "stage/sprite.h"

namespace {

// The stage is declared before the pointer and set up first, so the scene is made with a game
// already in place. The scene owns the layer; crafts only borrows it and is good while that scene
// lives.
struct CraftsGame {
  GameStage game;
  GamePlaySceneArtsCrafts* crafts = nullptr;
  CraftsGame() {
    auto scene = createSceneWithLayer<GamePlaySceneArtsCrafts>();
    // The cast is unchecked: it relies on the activity's layer being the scene's first child.
    crafts = static_cast<GamePlaySceneArtsCrafts*>(scene->children().front().get());
    game.stage().run(scene);
    game.stage().advance(0.1);
  }
  // The pictures of the visible items of a grid, in item order.
  static std::vector<std::string> shown(const DecorationGrid& grid) {
    std::vector<std::string> pictures;
    // Goes through all lists, not just the chosen one, so an item left visible from another
    // category would make the comparison fail.
    for (const auto& list : grid.lists) {
      for (const stage::Node* item : list) {
        if (item->isVisible()) pictures.push_back(item->picture());
      }
    }
    return pictures;
  }
};

// Four names counting up from first: 9 gives 9.png to 12.png.
std::vector<std::string> pictures(const std::string& folder, int first) {
  std::vector<std::string> out;
  for (int n = first; n < first + 4; ++n) out.push_back(folder + std::to_string(n) + ".png");
  return out;
}

}  // namespace

TEST(ArtsCrafts, EachPageOfATinCategoryShowsFourOfItsTwelve) {
  struct Case {
    int category;
    const char* folder;
  };
  const Case cases[] = {{0, "artsCrafts/SodaCan/Grid/Hair/"},
                        {1, "artsCrafts/SodaCan/Grid/Nose/"},
                        {2, "artsCrafts/SodaCan/Grid/Eyes/"},
                        {3, "artsCrafts/SodaCan/Grid/Lips/"}};
  CraftsGame g;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    g.crafts->setGridList(c.category);
    // Page p starts at picture 4p + 1, so the pages start at 1, 5 and 9. The third page up must
    // lead round to the first page, because the next category expects 1.png again.
    for (int page = 0; page < 3; ++page) {
      g.crafts->gridFun();
      EXPECT_EQ(CraftsGame::shown(g.crafts->grid()), pictures(c.folder, 4 * page + 1));
      g.crafts->gridPageUp();
    }
  }
  g.crafts->gridFunOut();
  EXPECT_TRUE(CraftsGame::shown(g.crafts->grid()).empty());
  EXPECT_FALSE(g.crafts->grid().up->isVisible());
}

TEST(ArtsCrafts, TheRibbonGridShowsColoursOnlyForItsOwnListOnTheSharedPage) {
  CraftsGame g;
  g.crafts->setGridList(2);
  // One page down from the first page wraps round to the last.
  g.crafts->gridPageDown();  // page 2, left so by the tin grid
  g.crafts->gridFun1();
  EXPECT_TRUE(g.crafts->grid1().panel->isVisible());
  // The panel opens even so; only the items depend on the chosen list.
  EXPECT_TRUE(CraftsGame::shown(g.crafts->grid1()).empty());
  g.crafts->setGridList(GamePlaySceneArtsCrafts::kRibbonList);
  g.crafts->gridFun1();
  // Changing the list keeps the page: 4 · 2 + 1 = 9.
  EXPECT_EQ(CraftsGame::shown(g.crafts->grid1()), pictures("artsCrafts/RibbonZoom/Grid/", 9));
  // The tin grid shows nothing of list 5.
  g.crafts->gridFun();
  EXPECT_TRUE(CraftsGame::shown(g.crafts->grid()).empty());
}

TEST(ArtsCrafts, TheTopBarIsAColumnOnTheLeftWithoutNext) {
  CraftsGame g;
  EXPECT_EQ(g.crafts->nextButton(), nullptr);
  EXPECT_EQ(g.crafts->homeButton()->position(), stage::Vec2(50, 570));
}

TEST(ArtsCrafts, TheGameEndOverlayLeadsHomeToTheHubAndReplaysArtsAndCrafts) {
  struct Case {
    const char* button;
    const char* layer;
  };
  for (const Case& c :
       {Case{"home", "GamePlaySceneSelection"}, Case{"next", "GamePlaySceneSelection"},
        Case{"replay", "GamePlaySceneArtsCrafts"}}) {
    SCOPED_TRACE(c.button);
    // Each button gets a new game, since the tap before has left the scene that crafts and the
    // overlay belong to.
    CraftsGame g;
    g.crafts->showLevelEndOverlay();
    LevelUp* overlay = g.crafts->levelUpOverlay();
    ASSERT_NE(overlay, nullptr);
    // The overlay needs time to come in and be enabled before its buttons are tapped.
    g.game.stage().advance(1.2);
    EXPECT_TRUE(overlay->isEnabled());
    g.game.stage().tap(overlay->findPath("levelUp/black/bg/" + std::string(c.button))
                           ->worldBoundingBox()
                           .center());
    // The scene change takes a moment, so the running layer is read only after it.
    g.game.stage().advance(0.6);
    EXPECT_EQ(runningLayer(), c.layer);
  }
}
