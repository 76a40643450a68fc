// Arts and crafts' touches. The frame has already applied its gate, moved the finger's sparkle
// and tested home (the scene has no next button); the point is in the layer's space, which is
// also the space of every parent of the nodes tested here whenever their step is open.
// Taps start each craft; drags carry the pencil, the brush and the scissors.
#include "scenes/activities/arts_crafts/arts_crafts.h"
#include "scenes/activities/arts_crafts/arts_crafts_layout.h"
#include "stage/actions.h"
#include "stage/timeline.h"

using namespace crafts;

// --- a touch begins ------------------------------------------------------------------------------

// Every open step is tested in a fixed order; the arrows of a grid and the taking of a tool end
// the handler.
bool GamePlaySceneArtsCrafts::activityTouchBegan(stage::Vec2 point, const stage::Touch&) {
  for (int c = 0; c < kCans; ++c) {
    if (canReady && hits(cans[c], point)) chooseCan(c);
  }
  for (int c = 0; c < kFeatures; ++c) {
    if (decorButtonReady[c] && !decorBusy && hits(decorButtons[c], point)) {
      playEffect("selection.mp3");
      setGridList(c);
      gridFun();
    }
  }
  if (turnGridPage(grid(), point)) return false;
  if (const auto pick = grid().itemAt(point)) pickFeature(pick->list, pick->number);
  if (crossReady && hits(tinCross, point)) finishTin();
  for (int t = 0; t < kTrays; ++t) {
    if (trayReady && hits(trays[t], point)) chooseTray(t);
  }
  if (pumpReady[static_cast<size_t>(balloonCount)] && hits(cylinder, point)) blowBalloon();
  for (int s = 0; s < kStickers; ++s) {
    if (stickerReady && hits(selectionItems[s], point)) chooseSticker(s);
  }
  if (selectionCrossReady && hits(selectionCross, point)) closeSelection();
  if (ribbonReady && hits(makingButtons[0], point)) openRibbonGrid();
  if (turnGridPage(grid1(), point)) return false;
  if (const auto pick = grid1().itemAt(point)) pickRibbon(pick->number);
  for (const Tool& t : kTools) {
    if (!toolActive && this->*t.ready &&
        hits(makingButtons[static_cast<size_t>(t.button)], point)) {
      takeTool(t);
      return true;  // the moves of this touch carry the tool
    }
  }
  const std::array<Cut, 3>& doll = kDollCuts;
  if (dollCut2Ready && hits(scissor, point)) {
    dollCut2Ready = false;
    startCut(doll[1]);
  }
  if (dollCut3Ready && hits(scissor, point)) {
    dollCut3Ready = false;
    startCut(doll[2]);
  }
  if (iceCut2Ready && hits(scissor, point)) {
    iceCut2Ready = false;
    startCut(kIceCreamCuts[1]);
  }
  if (makingCrossReady && hits(cross2, point)) finishMaking();
  return true;
}

// --- the finger moves ----------------------------------------------------------------------------

// Each block reads the flags afresh: a tool finished by this move clears toolActive, so the blocks
// after it do nothing.
void GamePlaySceneArtsCrafts::activityTouchMoved(stage::Vec2 point, const stage::Touch&) {
  if (toolActive && pencilReady) movePencil(point);
  if (toolActive && brushReady) moveBrush(point);
  if (toolActive && scissorReady) moveScissors(point);
}

// The pencil traces the sketch, which darkens with every stroke.
void GamePlaySceneArtsCrafts::movePencil(stage::Vec2 point) {
  pencil->setPosition(point);
  stage::Node* target = sketches[static_cast<size_t>(selectedSticker)];
  if (!pencil->boundingBox().intersectsRect(target->boundingBox())) return;
  const bool done = drawStroke(pencilStrokes);
  if (!done) {
    target->setOpacity(static_cast<uint8_t>(pencilStrokes & 0xff));
    return;
  }
  pencilStrokes = 255;
  target->setOpacity(255);
  toolActive = false;
  pencilReady = false;
  toolSoundOn = false;
  fireBurst();
  stopAllEffect();
  playEffect("expression/i love this one.mp3");
  pencil->runAction(beats(stage::moveTo(0.3, kTools[0].home), {{0, [this] { pencilFinished(); }}}));
}

// The brush colours the sketch in: the coloured sheet and the sticker under it come up together.
void GamePlaySceneArtsCrafts::moveBrush(stage::Vec2 point) {
  brush->setPosition(point);
  const size_t s = static_cast<size_t>(selectedSticker);
  if (!brush->boundingBox().intersectsRect(colours[s]->boundingBox())) return;
  const bool done = drawStroke(brushStrokes);
  if (!done) {
    colours[s]->setOpacity(static_cast<uint8_t>(brushStrokes & 0xff));
    cutOuts[s]->setOpacity(static_cast<uint8_t>(brushStrokes & 0xff));
    return;
  }
  brushStrokes = 255;
  colours[s]->setOpacity(255);
  cutOuts[s]->setOpacity(255);
  toolActive = false;
  brushReady = false;
  toolSoundOn = false;
  fireBurst();
  stopAllEffect();
  playEffect("expression/marvellous.mp3");
  brush->runAction(beats(stage::moveTo(0.3, kTools[1].home), {{0, [this] { brushFinished(); }}}));
}

// The scissors only have to reach the sketch: they slide to its edge and make the first cut.
void GamePlaySceneArtsCrafts::moveScissors(stage::Vec2 point) {
  scissor->setPosition(point);
  const size_t s = static_cast<size_t>(selectedSticker);
  if (!scissor->boundingBox().intersectsRect(sketches[s]->boundingBox())) return;
  handTimeline->gotoFrameAndPause(0);
  scissorReady = false;
  toolActive = false;
  const Cut& first = s == 0 ? kDollCuts[0] : kIceCreamCuts[0];
  scissor->runAction(beats(stage::moveTo(0.4, kStickerTable[s].cutAt),
                           {{0, [this, &first] { startCut(first); }}}));
}

// --- the touch ends ------------------------------------------------------------------------------

void GamePlaySceneArtsCrafts::activityTouchEnded(stage::Vec2, const stage::Touch&) {
  if (toolSoundOn) {
    toolSoundOn = false;
    stopAllEffect();
  }
  for (const Tool& t : kTools) {
    if (toolActive && this->*t.ready) {
      sendToolHome(t);
      return;
    }
  }
}
