// Room cleaning's touches. The frame has already applied its gate (with touchBlocked: while a
// bin item is dragged no new touch is taken at all, not even on home or next), moved the finger's
// sparkle and tested home and next; the point is in the layer's space, which is also the space of
// every parent of the nodes tested here whenever they are tested ("roomCleaning.csb", the item
// area, the bed area and the decoration area all sit at the layer's origin then).
#include "scenes/activities/room_cleaning/room_cleaning.h"

// --- a touch begins ------------------------------------------------------------------------------

// The targets are tried in a fixed order; a pick of an item, the broom or the brush starts a drag
// and takes the touch at once. Everything else is looked at in turn.
bool GamePlaySceneRoomCleaning::activityTouchBegan(stage::Vec2 point, const stage::Touch&) {
  for (int i = 0; i < kBoxItems; ++i) {
    if (boxItemReady[i] && !busy && hits(boxItems[i], point)) {
      pickBoxItem(i);
      return true;
    }
    if (i < kBinItems && binItemReady[i] && !touchBlocked && hits(binItems[i], point)) {
      pickBinItem(i);
      return true;
    }
  }
  if (dustPhase && !busy && hits(broom, point)) {
    pickBroom(Patch::Dust);
    return true;
  }
  if (waterPhase && !busy && hits(broom, point)) {
    pickBroom(Patch::Water);
    return true;
  }
  // The bed parts do not wait for busy.
  if (bedPartReady[bedPartIndex] && hits(bedButtons[bedPartIndex], point)) {
    makeBedPart(bedPartIndex);
  }
  if (colourButtonReady && hits(bedButtons[3], point)) openColourGrid();
  if (stickerButtonReady && hits(bedButtons[4], point)) openStickerGrid();
  for (int i = 0; i < kDecorCategories; ++i) {
    if (!busy && decorButtonReady[i] && hits(decorButtons[i], point)) openDecorGrid(i);
  }
  if (turnGridPage(grid(), point) || turnGridPage(grid1(), point)) return true;  // a page arrow
  touchGridPictures(point);
  if (brushPhase && !busy && hits(bedButtons[3], point)) takeBrush();
  return true;
}

// --- the finger moves ----------------------------------------------------------------------------

// Each block reads the flags afresh: a drop or a finished sweep clears them for the blocks after.
void GamePlaySceneRoomCleaning::activityTouchMoved(stage::Vec2 point, const stage::Touch&) {
  if (boxItemReady[draggedBoxItem] && busy) {
    const int i = draggedBoxItem;
    boxItems[i]->setPosition(point);
    if (checkCollosion(boxItems[i], itemBox)) {
      boxItemReady[i] = false;
      boxItemLands(i);
    }
  }
  if (binItemReady[draggedBinItem] && touchBlocked) {
    const int j = draggedBinItem;
    binItems[j]->setPosition(point);
    if (checkCollosion(binItems[j], dustBin)) {
      binItemReady[j] = false;
      binItemLands(j);
    }
  }
  if (busy && dustPhase && sweep(Patch::Dust, point)) dustSwept();
  if (busy && waterPhase && sweep(Patch::Water, point)) waterSwept();
  if (busy && brushPhase && brush(point)) brushDone();
}

// --- the touch ends ------------------------------------------------------------------------------

void GamePlaySceneRoomCleaning::activityTouchEnded(stage::Vec2, const stage::Touch&) {
  if (rubbing) {
    rubbing = false;
    stopAllEffect();
  }
  if (boxItemReady[draggedBoxItem] && busy) boxItemFlysHome(draggedBoxItem);
  if (binItemReady[draggedBinItem] && touchBlocked) binItemFlysHome(draggedBinItem);
  if (dustPhase && busy) {
    releaseBroom(Patch::Dust);
  } else if (waterPhase && busy) {
    releaseBroom(Patch::Water);
  } else if (busy && brushPhase) {
    releaseBrush();
  }
}
