// Room cleaning: building the scene, then the first tasks and their chains — the items into the
// box and the dustbin, the broom over the dust and over the water.
#include "scenes/activities/room_cleaning/room_cleaning.h"

#include <algorithm>

#include "scenes/activities/room_cleaning/room_cleaning_layout.h"
#include "shared/glide_home.h"
#include "shared/rub_counter.h"
#include "shared/scene_files.h"
#include "stage/actions.h"
#include "stage/particle_emitter.h"
#include "stage/sprite.h"
#include "stage/timeline.h"

using namespace room;
using stage::seq;

// The box takes the toys, the dustbin the rubbish; a dropped item falls in with the container's
// animation of that item.
const GamePlaySceneRoomCleaning::Container GamePlaySceneRoomCleaning::kBox = {
    &GamePlaySceneRoomCleaning::itemBoxTimeline, kBoxLandFrame, kIntoBox, "itemFalls",
    "2nd scene/place_item_on_tray.mp3"};
// This entry lands its item on the same frame the dustbin rests on, while the box has a landing
// frame of its own. The fourth field is only the start of an animation name: "anim" and 3 give
// "anim3".
const GamePlaySceneRoomCleaning::Container GamePlaySceneRoomCleaning::kBin = {
    &GamePlaySceneRoomCleaning::dustBinTimeline, kContainerRestFrame, kIntoBin, "anim",
    "2nd scene/trow items in dustbin.mp3"};

// --- building ------------------------------------------------------------------------------------

bool GamePlaySceneRoomCleaning::buildContent() {
  addMainSceneFile("roomCleaning.csb");

  // The order matters: the lookups need the loaded scene, and runTimelines() hands the nodes found
  // here to their timelines.
  findNodes();
  runTimelines();
  createGridItems();

  boxItemReady.fill(true);
  binItemReady.fill(true);
  // Homes are read from the scene's own layout before any touch can move an item; the fly-home
  // methods glide back to exactly these points.
  for (int i = 0; i < kBoxItems; ++i) boxItemHome[i] = boxItems[i]->position();
  for (int j = 0; j < kBinItems; ++j) binItemHome[j] = binItems[j]->position();
  // Matches full opacity: sweep() takes one off for each touching move and derives the patch's
  // opacity from what is left.
  rubLevel = 255;
  bedPartsLevel = 255;
  return true;
}

void GamePlaySceneRoomCleaning::findNodes() {
  itemArea = root_->require("itemCollection");
  itemBox = itemArea->require("itemBox");
  dustBin = itemArea->require("dustBin");
  stage::Node* boxBack = itemBox->require("boxBack");
  for (int i = 0; i < kBoxItems; ++i) {
    boxItems[i] = itemArea->require(numbered("boxItem", i));
    // The pictures of toys already put away hang in the back of the box, so they travel with it
    // when it leaves. boxItemLands() shows number i once toy i has fallen in.
    placedItems[i] = boxBack->require(numbered("placed", i));
  }
  for (int j = 0; j < kBinItems; ++j) binItems[j] = itemArea->require(numbered("binItem", j));
  mother = root_->require("mother");
  broom = root_->require("broom");
  // The cast gives null when the node is not a particle emitter, so sweep() tests the pointer each
  // time before using it.
  broomSparkle = dynamic_cast<stage::ParticleEmitter*>(broom->require("Particle_1"));
  dust = root_->require("dust");
  water = root_->require("water");
  handHint = root_->require("hand");
  bedArea = root_->require("bedMaking");
  for (int k = 0; k < kBedButtons; ++k) bedButtons[k] = bedArea->require(numbered("btn", k));
  oldBedPart1 = bedArea->require("part1");
  oldBedPart2 = bedArea->require("part2");
  seat = bedArea->require("seat");
  brushTool = bedArea->require("brush");
  colouredCover = bedArea->require("coloredBed");
  sticker = bedArea->require("sticker");
  babies[0] = root_->require("baby1");
  babies[1] = root_->require("baby2");
  decorArea = root_->require("roomDecoration");
  for (int k = 0; k < kDecorCategories; ++k)
    decorButtons[k] = decorArea->require(numbered("btn", k));
  wall = root_->require("wall");
  floor = root_->require("floor");
  lamp = root_->require("lamp");
  lampPart = root_->require("lampPart");
  toy0 = root_->require("toy0");
  toy1 = root_->require("toy1");
  vase1 = root_->require("vase1");
  vase1_0 = root_->require("vase1_0");
  wFrame = root_->require("wFrame");
  placedToy = root_->require("placedToy");
  placedVase = root_->require("placedVase");
  placedLamp = root_->require("placedLamp");
  placedFrame = root_->require("placedFrame");
}

void GamePlaySceneRoomCleaning::runTimelines() {
  itemAreaTimeline = runSceneTimeline(itemArea, "itemCollection.csb");
  // Loops until an item is picked, which pauses it; a failed drop or a landing that leaves items
  // over starts it again.
  playTimeline(itemAreaTimeline, "itemsBlinking", true);
  itemBoxTimeline = runSceneTimeline(itemBox, "itemBox.csb");
  dustBinTimeline = runSceneTimeline(dustBin, "dustBin.csb");
  motherTimeline = runSceneTimeline(mother, "mother.csb");
  playTimeline(motherTimeline, "motherAnim", true);
  handTimeline = runSceneTimeline(handHint, "hand.csb");
  bedTimeline = runSceneTimeline(bedArea, "bedMaking.csb");
  babyTimelines[0] = runSceneTimeline(babies[0], "roomBaby1.csb");
  babyTimelines[1] = runSceneTimeline(babies[1], "roomBaby2.csb");
  decorTimeline = runSceneTimeline(decorArea, "roomDecoration.csb");
}

// --- the items into the box and the dustbin ------------------------------------------------------

// A picked item is drawn over the others until it lands or is back home.
void GamePlaySceneRoomCleaning::pickBoxItem(int i) {
  draggedBoxItem = i;
  // Stays set through the whole drag and the flight after it; boxItemLands() or boxItemFlysHome()
  // clears it at the end of its chain.
  busy = true;
  itemAreaTimeline->gotoFrameAndPause(kItemsRestFrame);
  playTimeline(itemBoxTimeline, "boxBlinking", true);
  stage::Node* item = boxItems[i];
  item->setLocalZOrder(item->localZOrder() + 1);
  // For a number that both kinds have, this replaces the order just set: with the bin item of that
  // number at 0, the toy goes to 1. The test also keeps the index inside binItems.
  if (i < kBinItems) item->setLocalZOrder(binItems[i]->localZOrder() + 1);
}

void GamePlaySceneRoomCleaning::pickBinItem(int j) {
  draggedBinItem = j;
  // Rubbish holds touchBlocked where a toy holds busy, so the landing and fly-home chains of each
  // kind must release the matching flag.
  touchBlocked = true;
  itemAreaTimeline->gotoFrameAndPause(kItemsRestFrame);
  playTimeline(dustBinTimeline, "binBlinking", true);
  stage::Node* item = binItems[j];
  // The two calls add up: with the box item of the same number at 0, this one goes to 1 and then
  // to 2.
  item->setLocalZOrder(boxItems[j]->localZOrder() + 1);
  item->setLocalZOrder(item->localZOrder() + 1);
}

void GamePlaySceneRoomCleaning::boxItemLands(int i) {
  itemLands(kBox, boxItems[i], i, [this, i] {
    playExpressionLine();
    placedItems[i]->setVisible(true);
    // Must be set before checkItemsDone(), which reads the flags to decide whether this was the
    // last item.
    boxItemDone[i] = true;
    busy = false;
    fireBurst();
    checkItemsDone(false);
  });
}

void GamePlaySceneRoomCleaning::binItemLands(int j) {
  itemLands(kBin, binItems[j], j, [this, j] {
    playExpressionLine();
    binItemDone[j] = true;
    touchBlocked = false;
    fireBurst();
    checkItemsDone(true);
  });
}

// The item slides into the container and falls in; 0.6 s later it counts.
void GamePlaySceneRoomCleaning::itemLands(const Container& c, stage::Node* item, int n,
                                          Cue counted) {
  stage::Timeline* container = this->*c.timeline;
  // Also ends the container's blinking loop, started when the item was picked.
  container->gotoFrameAndPause(c.landFrame);
  // The move takes 0.3 s, the fall starts as it ends, and `counted` runs 0.6 s after that. The
  // callback keeps a reference to `c`, which is sound because callers pass the static kBox or
  // kBin; a temporary Container would be gone by then.
  item->runAction(beats(stage::moveTo(0.3, c.into), {{0,
                                                      [this, &c, container, item, n] {
                                                        item->setVisible(false);
                                                        item->setPosition(kParked);
                                                        // For the box, "itemFalls" and 2 give "itemFalls2",
                                                        // so each container needs one such animation for
                                                        // every item number it takes.
                                                        playTimeline(container,
                                                                     numbered(c.falls, n), false);
                                                        playEffect(c.sound);
                                                      }},
                                                     {0.6, std::move(counted)}}));
}

// Let go away from its container, an item flies home; it can be picked again once it is there.
void GamePlaySceneRoomCleaning::boxItemFlysHome(int i) {
  boxItemReady[i] = false;
  itemBoxTimeline->gotoFrameAndPause(kContainerRestFrame);
  stage::Node* item = boxItems[i];
  glideHome(item, boxItemHome[i], 0.5, [this, i, item] {
    busy = false;
    // Raised again only in the arrival callback, so the item counts as not ready for the 0.5 s of
    // its flight.
    boxItemReady[i] = true;
    playTimeline(itemAreaTimeline, "itemsBlinking", true);
    // Undoes the raise made when the item was picked.
    item->setLocalZOrder(0);
  });
}

void GamePlaySceneRoomCleaning::binItemFlysHome(int j) {
  binItemReady[j] = false;
  dustBinTimeline->gotoFrameAndPause(kContainerRestFrame);
  stage::Node* item = binItems[j];
  glideHome(item, binItemHome[j], 0.5, [this, j, item] {
    touchBlocked = false;
    playTimeline(itemAreaTimeline, "itemsBlinking", true);
    binItemReady[j] = true;
    item->setLocalZOrder(0);
  });
}

// Once all thirteen are in, the box and the dustbin leave and the broom comes. The closing voice,
// and one more second before the broom blinks, depend on the kind of the last item.
void GamePlaySceneRoomCleaning::checkItemsDone(bool lastWasBinItem) {
  const auto done = [](bool d) { return d; };
  if (!std::all_of(boxItemDone.begin(), boxItemDone.end(), done) ||
      !std::all_of(binItemDone.begin(), binItemDone.end(), done)) {
    // Items are still left, so the hint that the pick paused comes back.
    playTimeline(itemAreaTimeline, "itemsBlinking", true);
    return;
  }
  playEffect(lastWasBinItem ? "2nd scene/much_better-01.mp3" : "2nd scene/all_set.mp3");
  const double broomWaits = lastWasBinItem ? 1.0 : 0.0;
  // The story hangs on the dustbin's action alone: 0.3 s of delay and 1 s of leaving, so the broom
  // is called at 1.3 s. dustPhase goes up with the blinking, at once after a toy or a second later
  // after rubbish.
  dustBin->runAction(beats(stage::actionList(stage::delayTime(0.3), leaves(kBinLeaves)),
                           {{0, mainPlays("broomComes", "item-dragged.mp3")},
                            {broomWaits, [this] {
                               playTimeline(mainTimeline_, "broomBlinks", true);
                               dustPhase = true;
                             }}}));
  // Starts 0.1 s behind the dustbin and triggers nothing when it ends.
  itemBox->runAction(seq(stage::delayTime(0.4), leaves(kBoxLeaves)));
}

// A container or the broom going away: a back-in move.
stage::FiniteActionPtr GamePlaySceneRoomCleaning::leaves(stage::Vec2 by) {
  // The move is relative, so `by` counts from wherever the node stands when the action starts. Its
  // 1 s is part of the timing of the chains that use it.
  return stage::ease(stage::Ease::BackIn, stage::moveBy(1.0, by));
}

// --- the broom over the dust, then the water -----------------------------------------------------

void GamePlaySceneRoomCleaning::pickBroom(Patch patch) {
  busy = true;
  playEffect("selection.mp3");
  // Stops the broom's blinking loop on a still frame that depends on the patch.
  mainTimeline_->gotoFrameAndPause(patch == Patch::Dust ? kBroomDustFrame : kBroomWaterFrame);
  // The hand moves until the broom first touches the patch, when sweep() pauses it.
  playTimeline(handTimeline, "handAnim", true);
}

// Counts move events, not distance: a move whose broom does not touch the patch counts nothing.
bool GamePlaySceneRoomCleaning::sweep(Patch patch, stage::Vec2 point) {
  stage::Node* target = patch == Patch::Dust ? dust : water;
  // Moved before the collision test, so the test sees the broom where the finger is now.
  broom->setPosition(point);
  if (!checkCollosion(broom, target)) return false;
  handTimeline->gotoFrameAndPause(0);
  // The flag lets the looping sound and the sparkle start once per stroke instead of restarting on
  // every move.
  if (!rubbing) {
    rubbing = true;
    playEffect("rub.mp3", true);
    if (broomSparkle) {
      broomSparkle->setVisible(true);
      broomSparkle->resetSystem();
    }
  }
  --rubLevel;
  target->setOpacity(rubOpacity(rubLevel));
  // False means there is more to sweep; true comes back only from the move that finishes the
  // patch.
  if (rubLevel >= kSweptBelow) return false;
  // The count ends at the threshold, not at nothing, so the last faint trace is removed here in
  // one step.
  rubLevel = 0;
  target->setOpacity(0);
  rubbing = false;
  busy = false;
  (patch == Patch::Dust ? dustPhase : waterPhase) = false;
  stopAllEffect();
  if (patch == Patch::Dust) {
    fireBurst();
    if (broomSparkle) {
      broomSparkle->setVisible(false);
      broomSparkle->stopSystem();
    }
  }
  return true;
}

void GamePlaySceneRoomCleaning::dustSwept() {
  playEffect("2nd scene/great_job-05.mp3");
  fireBurst();
  glideHome(broom, kBroomByWater, 0.3, [this] {
    playTimeline(mainTimeline_, "broomBlinks2", true);
    waterPhase = true;
    // Finishing the dust left the count at 0; the water needs a full count of its own before its
    // phase begins.
    rubLevel = 255;
  });
}

void GamePlaySceneRoomCleaning::waterSwept() {
  playEffect("2nd scene/you_did_it.mp3");
  fireBurst();
  // The broom takes 0.3 s to its place and 1 s to leave. The bed is called at 1.3 s, and its first
  // part becomes ready at 2.3 s, after the bed has had a second to come in.
  broom->runAction(beats(stage::actionList(stage::moveTo(0.3, kBroomByWater), leaves(kBroomLeaves)),
                         {{0,
                           [this] {
                             broom->setVisible(false);
                             playMain("bedComes", "item-dragged.mp3");
                           }},
                          {1.0, [this] {
                             playTimeline(bedTimeline, "anim0", true);
                             bedPartReady[0] = true;
                           }}}));
}

// Let go before the patch is clean, the broom goes back to its place and blinks again; rubLevel
// keeps its value, so the next sweep goes on from there.
void GamePlaySceneRoomCleaning::releaseBroom(Patch patch) {
  // The phase is down during the 0.5 s glide and up again on arrival. The count carries over: 55
  // touching moves take 255 to 200, and the next stroke starts by making it 199.
  const bool onDust = patch == Patch::Dust;
  (onDust ? dustPhase : waterPhase) = false;
  busy = false;
  handTimeline->gotoFrameAndPause(0);
  glideHome(broom, onDust ? kBroomByDust : kBroomByWater, 0.5, [this, onDust] {
    playTimeline(mainTimeline_, onDust ? "broomBlinks" : "broomBlinks2", true);
    (onDust ? dustPhase : waterPhase) = true;
  });
}
