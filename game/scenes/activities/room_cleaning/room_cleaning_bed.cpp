// Room cleaning: the bed (three parts, the new cover brushed in, a sticker), the decoration of
// the room from the second grid, and the end chain into the level-end overlay.
#include <algorithm>

#include "scenes/activities/room_cleaning/room_cleaning.h"
#include "scenes/activities/room_cleaning/room_cleaning_layout.h"
#include "shared/glide_home.h"
#include "shared/rub_counter.h"
#include "shared/scene_files.h"
#include "stage/actions.h"
#include "stage/sprite.h"
#include "stage/timeline.h"

using namespace room;

namespace {

// The first grid's two lists: colours, then stickers.
const std::vector<std::string> kFirstGridFolders = {"roomCleaning/grid1/Color/",
                                                    "roomCleaning/grid1/Sticker/"};

// Where a picked decoration flies before it takes its place in the room, and where it waits.
struct Flight {
  stage::Vec2 lands;
  stage::Vec2 waits;
};
constexpr std::array<Flight, GamePlaySceneRoomCleaning::kDecorCategories> kFlights = {{
    {{0, 0}, {0, 0}},  // the wall changes at once
    {{0, 0}, {0, 0}},  // so does the floor
    {{500.21f, 325.44f}, {885, 301.93f}},
    {{80.05f, 339.7f}, {896.65f, 292.67f}},
    {{433.95f, 76.55f}, {897.83f, 307.42f}},
    {{560.5f, 544.82f}, {859.77f, 316.09f}},
}};

constexpr int kWall = 0, kFloor = 1, kToys = 2, kLamp = 3, kVase = 4;  // then 5, the frame

}  // namespace

// Category i of the second grid is decoration button "btn" i and the frame's grid list i.
const std::array<GamePlaySceneRoomCleaning::DecorCategory,
                 GamePlaySceneRoomCleaning::kDecorCategories>
    GamePlaySceneRoomCleaning::kDecorTable = {{
        {"roomCleaning/Grid2/Wall/", "roomCleaning/Wall/", "2nd scene/cool-01.mp3", true},
        {"roomCleaning/Grid2/fLOOR/", "roomCleaning/fLOOR/",
         "2nd scene/look_at_all_the_cool_stuff-01.mp3", true},
        {"roomCleaning/Grid2/Toys/", "roomCleaning/Toys/", "2nd scene/that_is_great-01.mp3", true},
        {"roomCleaning/Grid2/Lamp/", "roomCleaning/Lamp/", "2nd scene/wow-01.mp3", false},
        {"roomCleaning/Grid2/Vase/", "roomCleaning/Vase/", "2nd scene/that_is_great-01.mp3", true},
        {"roomCleaning/Grid2/Frame/", "roomCleaning/Frame/", "2nd scene/that_is_great-01.mp3",
         true},
    }};

// Both grids are four rows of three pictures, numbered row by row; a page shows one row, and
// only rows 0 to 2 are ever paged to, so pictures 10 to 12 wait hidden.
void GamePlaySceneRoomCleaning::createGridItems() {
  grid().findIn(bedArea, "grid2");
  grid().hide();
  grid().fill(bedArea, kFirstGridFolders, kFirstGridSlots);
  grid1().findIn(decorArea, "grid");
  grid1().hide();
  grid1().fill(decorArea, gridFolders(kDecorTable), kSecondGridSlots);
}

// --- the bed parts -------------------------------------------------------------------------------

void GamePlaySceneRoomCleaning::makeBedPart(int p) {
  bedPartReady[p] = false;
  playEffect("selection.mp3");
  playTimeline(bedTimeline, numbered("part", p), false);
  runBeats({{1.0, [this, p] { bedPartMade(p); }}});
}

void GamePlaySceneRoomCleaning::bedPartMade(int p) {
  playExpressionLine();
  if (p < kBedParts - 1) {
    bedPartIndex = p + 1;
    bedPartReady[p + 1] = true;
    playTimeline(bedTimeline, numbered("anim", p + 1), false);
    return;
  }
  playTimeline(bedTimeline, "anim3", true);
  colourButtonReady = true;
}

// --- the new cover: colour and brush -------------------------------------------------------------

void GamePlaySceneRoomCleaning::openColourGrid() {
  colourButtonReady = false;
  bedTimeline->gotoFrameAndPause(kColourFrame);
  setGridList(0);
  gridFun();
}

void GamePlaySceneRoomCleaning::applyColour(int n) {
  gridFunOut();
  fireBurst();
  setPicture(colouredCover, numbered("roomCleaning/Color1/", n) + ".png");
  playTimeline(bedTimeline, "anim3", true);
  brushPhase = true;
  playEffect("2nd scene/color change sound.mp3");
  handHint->setPosition(kHandOverCover);
  playExpressionLine();
}

// Bed button 3 serves twice: it opened the colour grid, and now it hands over the brush.
void GamePlaySceneRoomCleaning::takeBrush() {
  busy = true;
  playEffect("selection.mp3");
  bedTimeline->gotoFrameAndPause(kColourFrame);
  brushTool->setVisible(true);
  playTimeline(handTimeline, "handAnim", true);
}

// The new cover shows through as the old blanket and pillow fade, one step per counted move.
bool GamePlaySceneRoomCleaning::brush(stage::Vec2 point) {
  brushTool->setPosition(point);
  if (!checkCollosion(brushTool, colouredCover)) return false;
  handTimeline->gotoFrameAndPause(0);
  if (!rubbing) {
    rubbing = true;
    playEffect("rub.mp3", true);
  }
  ++bedColourLevel;
  --bedPartsLevel;
  const bool done = bedColourLevel > kBrushedAbove;
  if (done) {
    bedColourLevel = 255;
    bedPartsLevel = 0;
  }
  colouredCover->setOpacity(rubOpacity(bedColourLevel));
  oldBedPart1->setOpacity(rubOpacity(bedPartsLevel));
  oldBedPart2->setOpacity(rubOpacity(bedPartsLevel));
  if (!done) return false;
  rubbing = false;
  stopAllEffect();
  fireBurst();
  brushPhase = false;
  return true;
}

// busy stays set until the sticker is on: nothing else needs it meanwhile.
void GamePlaySceneRoomCleaning::brushDone() {
  stopAllEffect();
  fireBurst();
  brushPhase = false;
  glideHome(brushTool, kBrushHome, 0.3, [this] {
    brushTool->setVisible(false);
    fireBurst();
    playTimeline(bedTimeline, "anim4", true);
    stickerButtonReady = true;
  });
}

// Let go early, the brush goes back; the two opacity levels keep their values.
void GamePlaySceneRoomCleaning::releaseBrush() {
  busy = false;
  brushPhase = false;
  handTimeline->gotoFrameAndPause(0);
  glideHome(brushTool, kBrushHome, 0.3, [this] {
    brushTool->setVisible(false);
    fireBurst();
    playTimeline(bedTimeline, "anim3", true);
    brushPhase = true;
  });
}

// --- the sticker, then the made bed takes its place in the room ----------------------------------

void GamePlaySceneRoomCleaning::openStickerGrid() {
  stickerButtonReady = false;
  bedTimeline->gotoFrameAndPause(kStickerFrame);
  setGridList(1);
  gridFun();
}

void GamePlaySceneRoomCleaning::applySticker(int n) {
  gridFunOut();
  fireBurst();
  setPicture(sticker, numbered("roomCleaning/Sticker1/", n) + ".png");
  sticker->setVisible(true);
  playEffect("2nd scene/color change sound.mp3");
  playExpressionLine();
  fireBurst();
  const std::string dragged = "item-dragged.mp3";
  runBeats({{0.3,
             [this] {
               busy = false;
               seat->setVisible(true);
               seat->setOpacity(255);
               bedTimeline->gotoFrameAndPause(kStickerFrame);
             }},
            {0, mainPlays("bedGoes", dragged)},
            {1.0, mainPlays("readyBedComes", dragged)},
            {1.0, mainPlays("babiesCome", dragged)},
            {1.0,
             [this] {
               playTimeline(babyTimelines[0], "expression2", true);
               playTimeline(babyTimelines[1], "laughing", true);
             }},
            {0.3, mainPlays("decorComes", dragged)},
            {1.0, [this] {
               playTimeline(decorTimeline, "btnsAnim", true);
               decorButtonReady.fill(true);
             }}});
}

// --- the room's decoration
// ------------------------------------------------------------------------

void GamePlaySceneRoomCleaning::openDecorGrid(int category) {
  setGridList(category);
  gridFun1();
  playEffect("selection.mp3");
}

// The wall and the floor change at once; the toys, the lamp, the vase and the frame fly from the
// grid to their place first.
void GamePlaySceneRoomCleaning::applyDecoration(int category, int n) {
  const DecorCategory& c = kDecorTable[static_cast<size_t>(category)];
  const std::string picture = numbered(c.appliedFolder, n) + ".png";
  gridFunOut1();
  if (category == kWall || category == kFloor) {
    fireBurst();
    stage::Node* part = category == kWall ? wall : floor;
    setPicture(part, picture);
    if (category == kWall) {
      wall->setPosition(kWallAt);
      wall->setScale(kWallScale);
    }
    decorationApplied(category);
    return;
  }
  stage::Node* flyer = flyerOf(category);
  setPicture(flyer, picture);
  flyer->setVisible(true);
  flyer->runAction(beats(stage::moveTo(0.3, kFlights[static_cast<size_t>(category)].lands),
                         {{0, [this, category, picture] { decorationLands(category, picture); }}}));
}

stage::Node* GamePlaySceneRoomCleaning::flyerOf(int category) const {
  switch (category) {
    case kToys:
      return placedToy;
    case kLamp:
      return placedLamp;
    case kVase:
      return placedVase;
    default:  // the frame
      return placedFrame;
  }
}

// The flown decoration takes its place in the room and the flyer waits by the grid again.
void GamePlaySceneRoomCleaning::decorationLands(int category, const std::string& picture) {
  switch (category) {
    case kToys:
      for (stage::Node* toy : {toy0, toy1}) {
        setPicture(toy, picture);
        toy->setVisible(true);
      }
      break;
    case kLamp:
      setPicture(lamp, picture);
      break;
    case kVase:
      for (stage::Node* vase : {vase1, vase1_0}) {
        setPicture(vase, picture);
        vase->setVisible(true);
      }
      break;
    default:  // the frame
      setPicture(wFrame, picture);
      wFrame->setVisible(true);
      break;
  }
  stage::Node* flyer = flyerOf(category);
  flyer->setVisible(false);
  flyer->setPosition(kFlights[static_cast<size_t>(category)].waits);
  if (category == kLamp) {
    lamp->setVisible(true);
    lampPart->setVisible(true);
  }
  fireBurst();
  decorationApplied(category);
}

// A category may be applied again and again; the end chain starts only when the sixth distinct
// category is first applied, so a decoration still in flight when the room is done cannot start
// it a second time.
void GamePlaySceneRoomCleaning::decorationApplied(int category) {
  const DecorCategory& c = kDecorTable[static_cast<size_t>(category)];
  playEffect(c.voice);
  if (c.completionSound) playEffect("completion.mp3");
  const bool firstTime = !decorDone[static_cast<size_t>(category)];
  decorDone[static_cast<size_t>(category)] = true;
  if (!firstTime) return;
  if (std::all_of(decorDone.begin(), decorDone.end(), [](bool d) { return d; })) startEndChain();
}

// A grid a quick player opened while the last decoration was still in flight closes too: it
// would otherwise stay on screen, and answer, under the level-end overlay.
void GamePlaySceneRoomCleaning::startEndChain() {
  decorTimeline->gotoFrameAndPlay(0, false);
  decorButtonReady.fill(false);
  gridFunOut1();
  // The popup's sound is named without its ".mp3", as the game always has.
  decorArea->runAction(
      beats(stage::actionList(stage::delayTime(0.3),
                              stage::ease(stage::Ease::BackIn, stage::moveTo(0.5, kDecorAreaOut))),
            {{0, mainPlays("motherComes")},
             {1.0, mainPlays("popup", "pop_up_close")},
             {1.0, sound("2nd scene/popup 2.mp3")},
             {1.0, mainPlays("popupGoes", "pop_up_close")},
             {1.0, [this] { showLevelEndOverlay(); }}}));
}

// --- the grids -----------------------------------------------------------------------------------

// Only visible pictures answer, so only the page on show of the one grid on show can be hit.
void GamePlaySceneRoomCleaning::touchGridPictures(stage::Vec2 point) {
  if (const auto pick = grid().itemAt(point)) {
    if (pick->list == 0) {
      applyColour(pick->number);
    } else {
      applySticker(pick->number);
    }
  } else if (const auto decoration = grid1().itemAt(point)) {
    applyDecoration(decoration->list, decoration->number);
  }
}
