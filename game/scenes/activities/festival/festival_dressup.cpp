// The dress-up: four category buttons open a grid of three slots paged by two arrows; a picked
// item flies onto the baby and stays there. A baby with one item of every category makes room for
// the next one; after the fourth the babies line up and the level ends.
#include <algorithm>

#include "scenes/activities/festival/festival.h"
#include "shared/scene_files.h"
#include "stage/actions.h"
#include "stage/random.h"
#include "stage/sprite.h"
#include "stage/timeline.h"

using namespace festival;

namespace {

constexpr double kFlight = 0.5;  // seconds for a picked item to reach the baby

}  // namespace

// Category c is the panel's button "btn" c and the frame's grid list c.
const std::array<GamePlaySceneFestival::Category, kCategories>
    GamePlaySceneFestival::kCategoryTable = {{
        {"Festival/all/Grid/BackCloth/",
         "Festival/all/BackCloth/",
         "centerBone_0/backClothBone/backCloth",
         &GamePlaySceneFestival::dCloth,
         {537.84f, 183.04f},
         {84.38f, 302.25f}},
        {"Festival/all/Grid/Glasses/",
         "Festival/all/Glasses/",
         "centerBone_0/faceBone/glasses",
         &GamePlaySceneFestival::dGlasses,
         {525.38f, 374.26f},
         {67.25f, 271.42f}},
        {"Festival/all/Grid/Stick/",
         "Festival/all/Stick/",
         "centerBone_0/rightArmUpperBone/rightArmLowerBone/rightHandBone/stickBone/stick",
         &GamePlaySceneFestival::dStick,
         {622.75f, 159.99f},
         {101.51f, 288.55f}},
        {"Festival/all/Grid/Cap/",
         "Festival/all/Cap/",
         "centerBone_0/faceBone/hairBone/cap",
         &GamePlaySceneFestival::dCap,
         {529.9f, 464.05f},
         {74.1f, 230.31f}},
    }};

// Item n of every category sits in slot (n − 1) mod 3; a page shows one row of three. Only pages
// 0 to 2 are ever reached, so items 10 to 12 wait hidden.
void GamePlaySceneFestival::createGridItems() {
  grid().fill(dressUp, gridFolders(kCategoryTable), kGridSlots);
}

bool GamePlaySceneFestival::touchDressUp(stage::Vec2 point) {
  // A category opens its grid on the page the grid is on; the touch goes on to the tests below.
  for (int c = 0; c < kCategories; ++c) {
    if (!dressBusy && categoryReady[c] && hits(categoryButtons[c], point)) {
      setGridList(c);
      gridFun();
      playEffect("selection.mp3");
    }
  }
  // The arrows answer only while the grid shows, and refuse the touch.
  if (turnGridPage(grid(), point)) return false;
  if (const auto pick = grid().itemAt(point)) pickItem(pick->list, pick->number);
  return true;
}

void GamePlaySceneFestival::pickItem(int category, int number) {
  const Category& c = kCategoryTable[static_cast<size_t>(category)];
  gridFunOut();
  dressBusy = true;
  dressUpTimeline->gotoFrameAndPause(kButtonsRestFrame);
  fireBurst();
  stage::Node* flying = this->*c.flying;
  setPicture(flying, numbered(c.skinFolder, number) + ".png");
  flying->setVisible(true);
  playEffect("completion.mp3");
  flying->runAction(beats(stage::moveTo(kFlight, c.flyTarget),
                          {{0, [this, category, number] { dressItemApplied(category, number); }}}));
}

// The item has landed: the baby wears it, and a category applied again only changes the picture.
void GamePlaySceneFestival::dressItemApplied(int category, int number) {
  const Category& c = kCategoryTable[static_cast<size_t>(category)];
  stage::Node* skin = skins[static_cast<size_t>(babyIndex)][static_cast<size_t>(category)];
  setPicture(skin, numbered(c.skinFolder, number) + ".png");
  skin->setVisible(true);
  stage::Node* flying = this->*c.flying;
  flying->setVisible(false);
  flying->setPosition(c.rest);
  playEffect("sounds/expression/" + std::to_string(stage::randomBelow(6)) + ".mp3");
  fireBurst();
  dressBusy = false;
  auto& done = dressDone[static_cast<size_t>(babyIndex)];
  done[static_cast<size_t>(category)] = true;

  if (!std::all_of(done.begin(), done.end(), [](bool d) { return d; })) {
    playTimeline(dressUpTimeline, "btnsAnim", true);
    return;
  }
  categoryReady.fill(false);
  dressUpTimeline->gotoFrameAndPause(kButtonsRestFrame);
  if (babyIndex < kBabies - 1) {
    nextBabyComes();
  } else {
    babiesComeBack();
  }
}
