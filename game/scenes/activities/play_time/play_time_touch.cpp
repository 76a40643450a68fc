// Play time's touches: taps on the boxes, the choosers, the quiz, the tools, the grid and the close
// buttons; drags of the puzzle pieces onto their places and of the brush over the drawing. The
// frame has already applied its gate, moved the finger's sparkle and tested home and next; the
// point is in the layer's space, which is the space of every panel while it is in.
#include "scenes/activities/play_time/play_time.h"
#include "stage/actions.h"
#include "stage/sprite.h"
#include "stage/timeline.h"

using namespace play_time;

// --- a touch begins ------------------------------------------------------------------------------

// Every touch that gets this far is claimed, not only one that picks a piece or the brush: the
// finger's sparkle runs until the touch ends, and the end of an unclaimed touch would never
// reach the frame to stop it. The moves and the end of a touch that picked nothing find no drag
// and change nothing.
bool GamePlayScenePlayTime::activityTouchBegan(stage::Vec2 point, const stage::Touch&) {
  if (puzzleBoxReady && hits(puzzleBox, point)) openPuzzleBox();
  for (int p = 0; p < kPuzzlePictures; ++p) {
    if (puzzleChoiceReady && hits(puzzleButtons[p], point)) choosePuzzle(p);
  }
  if (pickPiece(point)) return true;  // a piece: nothing else
  if (abcBoxReady && hits(abcBox, point)) openAbcBox();
  for (int k = 0; k < kLetters; ++k) {
    if (letterReady && hits(letterButtons[k], point)) chooseLetter(k);
  }
  for (int j = 0; j < kQuizPictures; ++j) {
    if (pictureReady && hits(pictureButtons[j], point)) choosePicture(j);
  }
  if (closeReady && hits(quizClose, point)) closeQuiz();
  for (int k = 0; k < kTools; ++k) {
    if (toolReady[k] && hits(toolButtons[k], point)) openGrid(k);
  }
  if (!touchGrid(point)) return true;  // a page arrow: nothing else
  if (!brushInUse && brushReady && hits(toolButtons[0], point)) {
    takeBrush();
  } else if (colouringCloseReady && hits(coloringClose, point)) {
    closeColouring();
  }
  return true;
}

// Pieces i = 0..3, and for each the stages in turn. A picked piece is drawn over the others and
// its stage's pieces stop swaying, back at their places in the tray.
bool GamePlayScenePlayTime::pickPiece(stage::Vec2 point) {
  for (int i = 0; i < kPieces; ++i) {
    for (int r = 0; r < kStages; ++r) {
      if (!pieceReady[r][i] || pieceDragging[r] || !hits(pieces[r][i], point)) continue;
      pieceDragging[r] = true;
      for (int n = 0; n < kPieces; ++n) {
        pieces[r][n]->stopAllActions();
        pieces[r][n]->setPosition(kPieceStarts[n]);
      }
      draggedPiece[r] = i;
      pieces[r][i]->setLocalZOrder(pieces[r][i]->localZOrder() + 1);
      playEffect("selection.mp3");
      return true;
    }
  }
  return false;
}

// The arrows answer only while they show, and keep the touch from going on (false); a visible
// picture of the open grid is applied.
bool GamePlayScenePlayTime::touchGrid(stage::Vec2 point) {
  if (turnGridPage(grid(), point)) return false;
  if (const auto pick = grid().itemAt(point)) pickGridItem(pick->list, pick->number);
  return true;
}

// --- the finger moves ----------------------------------------------------------------------------

void GamePlayScenePlayTime::activityTouchMoved(stage::Vec2 point, const stage::Touch&) {
  for (int r = 0; r < kStages; ++r) {
    const int i = draggedPiece[r];
    if (!pieceDragging[r] || !pieceReady[r][i]) continue;
    pieces[r][i]->setPosition(point);
    // Only its own place takes a piece; over another it keeps following the finger.
    if (pieces[r][i]->boundingBox().intersectsRect(targets[r][i]->boundingBox())) dropPiece(r, i);
  }
  if (brushInUse && brushReady) moveBrush(point);
}

// Each move over the drawing or its colour layer brushes a little more colour in.
void GamePlayScenePlayTime::moveBrush(stage::Vec2 point) {
  brush->setPosition(point);
  const stage::Rect box = brush->boundingBox();
  if (!box.intersectsRect(sketch->boundingBox()) && !box.intersectsRect(colorLayer->boundingBox()))
    return;
  handTimeline->gotoFrameAndPause(0);
  if (!rubbing) {
    rubbing = true;
    playEffect("rub.mp3", true);
  }
  ++colourLevel;
  colorLayer->setOpacity(static_cast<uint8_t>(colourLevel & 0xFF));
  if (colourLevel > kColourDoneAbove) {
    rubbing = false;
    stopAllEffect();
    brushDone();
  }
}

// --- the touch ends ------------------------------------------------------------------------------

void GamePlayScenePlayTime::activityTouchEnded(stage::Vec2, const stage::Touch&) {
  if (rubbing) {
    rubbing = false;
    stopAllEffect();
  }
  for (int r = 0; r < kStages; ++r) {
    const int i = draggedPiece[r];
    if (pieceDragging[r] && pieceReady[r][i]) sendPieceHome(r, i);
  }
  if (brushInUse && brushReady) brushReleased();
}
