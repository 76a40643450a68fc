// The festival's drags: the sticks, the folded cloths and the flags onto their outlines. The frame
// has already applied its gate, moved the finger's sparkle and tested home and next; the point is
// in the layer's space, which is also the space of "festival.csb" (it sits at (0, 0)).
//
// A drag is isDragging set while the piece is still ready. It ends either when the piece's box
// meets its outline during a move (the piece slides on and the task goes on) or when the finger
// lifts first (the piece slides home and is offered again).
#include "scenes/activities/festival/festival.h"
#include "shared/glide_home.h"
#include "shared/scene_files.h"
#include "stage/actions.h"
#include "stage/timeline.h"

using namespace festival;
using stage::moveTo;

namespace {
// An outline shows at this opacity while its piece is held.
constexpr uint8_t kOutlineShows = 130;
constexpr double kSlide = 0.3;  // seconds for a piece to slide onto its outline or home
}  // namespace

// --- a touch begins ------------------------------------------------------------------------------

bool GamePlaySceneFestival::activityTouchBegan(stage::Vec2 point, const stage::Touch&) {
  if (!isDragging && stickReady[stickIndex] && hits(sticks[stickIndex], point)) {
    pickStick();
    return true;
  }
  if (!isDragging && foldReady[foldIndex] && hits(foldCloths[foldIndex], point)) {
    pickFold();
    return true;
  }
  for (int k = 0; k < kFlags; ++k) {
    if (!isDragging && flagReady[k] && hits(gridFlags[k], point)) {
      pickFlag(k);
      return true;
    }
  }
  return touchDressUp(point);
}

// Holding a stick stops its wobble: the timeline rests on the stick's still frame.
void GamePlaySceneFestival::pickStick() {
  isDragging = true;
  parts[stickIndex]->setOpacity(kOutlineShows);
  playEffect("selection.mp3");
  mainTimeline_->gotoFrameAndPause(stickRestFrame(stickIndex));
}

// The picked piece is raised over each of the five in turn, so it is drawn in front of them.
void GamePlaySceneFestival::pickFold() {
  isDragging = true;
  playEffect("selection.mp3");
  stage::Node* piece = foldCloths[foldIndex];
  for (stage::Node* other : foldCloths) piece->setLocalZOrder(other->localZOrder() + 1);
  cloths[foldIndex]->setOpacity(kOutlineShows);
  piece->stopAllActions();
  piece->setPosition(kFoldHome[foldIndex]);
}

void GamePlaySceneFestival::pickFlag(int k) {
  flagIndex = k;
  isDragging = true;
  mainTimeline_->gotoFrameAndPause(kFlagsRestFrame);
  flags[k]->setOpacity(kOutlineShows);
  playEffect("3rd scene/tool_back_to_place.mp3");
}

// --- the finger moves ----------------------------------------------------------------------------

// Each block reads the flags afresh: a piece placed by this move clears isDragging.
void GamePlaySceneFestival::activityTouchMoved(stage::Vec2 point, const stage::Touch&) {
  if (isDragging && stickReady[stickIndex]) dragStick(point);
  if (isDragging && foldReady[foldIndex]) dragFold(point);
  if (isDragging && flagReady[flagIndex]) dragFlag(point);
}

void GamePlaySceneFestival::dragStick(stage::Vec2 point) {
  const int i = stickIndex;
  sticks[i]->setPosition(point);
  if (!meets(sticks[i], parts[i])) return;
  isDragging = false;
  stickReady[i] = false;
  playEffect("progress_bar.mp3");
  sticks[i]->runAction(
      beats(moveTo(kSlide, parts[i]->position()), {{0, [this, i] { stickPlaced(i); }}}));
}

void GamePlaySceneFestival::dragFold(stage::Vec2 point) {
  const int j = foldIndex;
  foldCloths[j]->setPosition(point);
  if (!meets(foldCloths[j], cloths[j])) return;
  isDragging = false;
  foldReady[j] = false;
  playEffect("progress_bar.mp3");
  foldCloths[j]->runAction(
      beats(moveTo(kSlide, cloths[j]->position()), {{0, [this, j] { foldPlaced(j); }}}));
}

// One chain on the grid flag: the slide onto its coloured flag's place, the change of flags, a
// short wait, then the check.
void GamePlaySceneFestival::dragFlag(stage::Vec2 point) {
  const int k = flagIndex;
  gridFlags[k]->setPosition(point);
  if (!meets(gridFlags[k], flags[k])) return;
  isDragging = false;
  flagReady[k] = false;
  playEffect("3rd scene/tools_picked.mp3");
  gridFlags[k]->runAction(
      beats(moveTo(kSlide, coloredFlags[k]->position()), {{0, [this, k] { flagLands(k); }},  //
                                                          {0.3, [this] { checkFlags(); }}}));
}

// --- the touch ends ------------------------------------------------------------------------------

void GamePlaySceneFestival::activityTouchEnded(stage::Vec2, const stage::Touch&) {
  if (isDragging && stickReady[stickIndex]) sendStickHome();
  if (isDragging && foldReady[foldIndex]) sendFoldHome();
  if (isDragging && flagReady[flagIndex]) sendFlagHome();
}

// A returning stick blocks nothing, but it is not offered again until it is home.
void GamePlaySceneFestival::sendStickHome() {
  const int i = stickIndex;
  isDragging = false;
  stickReady[i] = false;
  parts[i]->setOpacity(0);
  glideHome(sticks[i], kStickHome[i], kSlide, [this, i] { stickWaits(i); });
}

// Home again, the returned piece first goes to z-order 0, then every piece in index order takes
// the returned piece's z-order plus one (the returned piece itself included, so its own z-order
// grows on the way).
void GamePlaySceneFestival::sendFoldHome() {
  const int j = foldIndex;
  isDragging = false;
  foldReady[j] = false;
  cloths[j]->setOpacity(0);
  glideHome(foldCloths[j], kFoldHome[j], kSlide, [this, j] {
    stage::Node* piece = foldCloths[j];
    piece->setLocalZOrder(0);
    for (stage::Node* other : foldCloths) other->setLocalZOrder(piece->localZOrder() + 1);
    foldWaits(j);
  });
}

// A returning flag keeps isDragging set until it is home, so nothing is picked meanwhile.
void GamePlaySceneFestival::sendFlagHome() {
  const int k = flagIndex;
  flagReady[k] = false;
  flags[k]->setOpacity(0);
  glideHome(gridFlags[k], kGridFlagHome[k], kSlide, [this, k] {
    isDragging = false;
    flagReady[k] = true;
    playTimeline(mainTimeline_, "flagsBlink", true);
  });
}
