// The new diaper: a panel slides in with three categories (diaper colour, decoration, sticker) and
// a grid of three slots paged by two arrows. A pick goes on the panel's large diaper and on the
// babies' diapers; once each category has had a pick the panel slides away and the next baby is
// called.
#include <algorithm>

#include "scenes/activities/spa/spa.h"
#include "scenes/activities/spa/spa_layout.h"
#include "shared/scene_files.h"
#include "stage/actions.h"
#include "stage/sprite.h"
#include "stage/timeline.h"

using namespace spa;

// Category i is the panel's button "btn" i + 1 and the frame's grid list i.
const std::array<GamePlaySceneSpa::Category, GamePlaySceneSpa::kCategories>
    GamePlaySceneSpa::kCategoryTable = {{
        {"spa/Zoom1/Grid/DiaperColor/", "spa/Zoom1/DiaperColor/", &GamePlaySceneSpa::panelDiaper,
         &GamePlaySceneSpa::babyColoredDiaper},
        {"spa/Zoom1/Grid/Decoration/", "spa/Zoom1/Decoration/", &GamePlaySceneSpa::panelDecoration,
         &GamePlaySceneSpa::babyDecoration},
        {"spa/Zoom1/Grid/Stickers/", "spa/Zoom1/Stickers/", &GamePlaySceneSpa::panelSticker,
         &GamePlaySceneSpa::babySticker},
    }};

// Items are numbered row by row: number 3r + s + 1 is row r, slot s; a page shows one row. Only
// rows 0 to 2 are ever paged to, so the pictures numbered 10 to 12 wait hidden.
void GamePlaySceneSpa::createGridItems() {
  grid().findIn(decorationPanel, "itemGrid");
  grid().fill(decorationPanel, gridFolders(kCategoryTable), gridSlots);
}

void GamePlaySceneSpa::openDecorationPanel() {
  diaperButtonActive = false;
  playEffect("selection.mp3");
  toolsTimeline->gotoFrameAndPause(kToolsRestFrame);
  decorationPanel->runAction(
      beats(stage::ease(stage::Ease::BackOut, stage::moveTo(0.5, kPanelOpen)),
            {{0, [this] { panelIsOpen(); }}}));
}

void GamePlaySceneSpa::panelIsOpen() {
  playTimeline(decorationTimeline, "btnAnim", true);
  categoryEnabled = {true, true, true};
}

bool GamePlaySceneSpa::touchDecorationPanel(stage::Vec2 point) {
  // A category shows its grid on the page the grid is on; of overlapping buttons the last wins.
  for (int c = 0; c < kCategories; ++c) {
    if (categoryEnabled[c] && hits(categoryButtons[c], point)) {
      setGridList(c);
      gridFun();
    }
  }
  // The arrows answer only while the grid shows, and keep the touch from going on.
  if (turnGridPage(grid(), point)) return false;
  const auto pick = grid().itemAt(point);
  if (pick && categoryEnabled[static_cast<size_t>(pick->list)]) pickItem(pick->list, pick->number);
  return true;
}

void GamePlaySceneSpa::pickItem(int category, int number) {
  const Category& c = kCategoryTable[static_cast<size_t>(category)];
  playEffect("sounds/dress-up/selection.mp3");
  gridFunOut();
  // Left set until the next baby's tissue is let go of or finishes, as the game always has: the
  // next tissue then follows the first drag, wherever it starts.
  isDragging = true;

  const std::string picture = numbered(c.largeFolder, number) + ".png";
  stage::Node* piece = this->*c.panelPiece;
  setPicture(piece, picture);
  piece->setVisible(true);
  for (stage::Node* part : this->*c.babyPart) setPicture(part, picture);

  categoryChosen[static_cast<size_t>(category)] = true;
  fireBurst();
  playEffect("completion.mp3");
  playExpressionLine();

  const bool allChosen =
      std::all_of(categoryChosen.begin(), categoryChosen.end(), [](bool chosen) { return chosen; });
  if (!allChosen) return;
  categoryEnabled = {};
  decorationTimeline->gotoFrameAndPause(0);
  babyColoredDiaper[currentBaby]->setVisible(true);
  babyDecoration[currentBaby]->setVisible(true);
  babySticker[currentBaby]->setVisible(true);
  decorationPanel->runAction(
      beats(stage::moveTo(0.3, kPanelClosed), {{0, [this, category] { nextBaby(category); }}}));
}
