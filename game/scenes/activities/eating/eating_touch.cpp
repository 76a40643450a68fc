// Eating's touches: taps on the seat belt, the blender, the sugar spoon, the milk bottle and the
// chips spoon; drags of the fruits to the blender, of the tools to the potato and of the feeding
// items to the babies. The frame has already applied its gate, moved the finger's sparkle and
// tested home and next; the point is in the layer's space, which is also the space of every
// parent of the nodes tested here (the root, and the blender and potato groups while they are
// in use, all at the layer's origin).
#include "scenes/activities/eating/eating.h"
#include "scenes/activities/eating/eating_layout.h"
#include "shared/glide_home.h"
#include "shared/scene_files.h"
#include "stage/actions.h"
#include "stage/timeline.h"

using namespace eating;

namespace {
constexpr int kCarriedZ = 4;  // a feeding item in the hand is drawn over the table
constexpr double kFruitGlide = 0.3;
constexpr double kToolGlide = 0.4;
constexpr double kItemGlide = 0.3;
}  // namespace

// --- a touch begins ------------------------------------------------------------------------------

bool GamePlaySceneEating::activityTouchBegan(stage::Vec2 point, const stage::Touch&) {
  if (seatBeltReady && (hits(leftPart, point) || hits(rightPart, point))) fastenSeatBelts();
  if (!isDragging && fruitArmed(fruitIndex) && hits(fruits[fruitIndex], point)) {
    pickFruit(fruitIndex);
    return true;
  }
  if (!isDragging && fruitArmed(secondFruitIndex) && hits(fruits[secondFruitIndex], point)) {
    pickFruit(secondFruitIndex);
    return true;
  }
  // One tap on the jar blends; once the glass is there, the next pours.
  if (armedFor(blendReady, fruitIndex) && hits(machineBase, point)) blend(fruitIndex);
  if (armedFor(pourReady, fruitIndex) && hits(machineBase, point)) pour(fruitIndex);
  for (int t = 0; t < kTools; ++t) {
    if (!isDragging && toolReady[t] && hits(tools[t], point)) {
      pickTool(t);
      return true;
    }
  }
  if (sugarReady && hits(spoon1, point)) sprinkleSugar();
  if (bottleReady && hits(bottle, point)) fillFeeders();
  // The feeding bottles, then the chips spoon's tap, then the other feeding items.
  for (int i = 0; i < 2; ++i) {
    const FeedingStep& s = kFeedingOrder[i];
    if (flagOf(s) && !isDragging && hits(this->*s.item, point)) {
      pickItem(s);
      return true;
    }
  }
  if (chipsSpoonReady && hits(spoon2, point)) takeChips();
  for (int i = 2; i < kFeedingSteps; ++i) {
    const FeedingStep& s = kFeedingOrder[i];
    const stage::Node* pickArea = s.pickedInGlassArea ? glassD : this->*s.item;
    if (flagOf(s) && !isDragging && hits(pickArea, point)) {
      pickItem(s);
      return true;
    }
  }
  return true;
}

// The picked fruit goes over every other fruit; the lid opens.
void GamePlaySceneEating::pickFruit(int k) {
  isDragging = true;
  stage::Node* fruit = fruits[k];
  fruit->stopAllActions();
  for (stage::Node* other : fruits) fruit->setLocalZOrder(other->localZOrder() + 1);
  lid->setVisible(false);
  loopHandHint();
  playEffect("selection.mp3");
}

// Tool t (0 to 2: "tool1" to "tool3") goes over the other two.
void GamePlaySceneEating::pickTool(int t) {
  isDragging = true;
  loopHandHint();
  stage::Node* tool = tools[t];
  tool->stopAllActions();
  for (int other = 0; other < kTools; ++other) {
    if (other != t) tool->setLocalZOrder(tools[other]->localZOrder() + 1);
  }
  playEffect("selection.mp3");
}

void GamePlaySceneEating::pickItem(const FeedingStep& s) {
  isDragging = true;
  if (s.isBottle || s.isSpoon) playEffect("selection.mp3");
  loopHandHint();
  stage::Node* item = this->*s.item;
  item->stopAllActions();
  if (s.isSpoon) mainTimeline_->gotoFrameAndPause(kChipsSpoonRestFrame);
  item->setLocalZOrder(kCarriedZ);
}

// --- the finger moves ----------------------------------------------------------------------------

// Each block reads the flags afresh: a drop clears the carried item's flag.
void GamePlaySceneEating::activityTouchMoved(stage::Vec2 point, const stage::Touch&) {
  for (int k : {fruitIndex, secondFruitIndex}) {
    if (isDragging && fruitArmed(k)) moveFruit(k, point);
  }
  for (int t = 0; t < kTools; ++t) {
    if (isDragging && toolReady[t]) moveTool(t, point);
  }
  for (const FeedingStep& s : kFeedingOrder) {
    if (isDragging && flagOf(s)) moveItem(s, point);
  }
}

// A fruit that meets the jar's opening falls in; isDragging stays until it is in.
void GamePlaySceneEating::moveFruit(int k, stage::Vec2 point) {
  fruits[k]->setPosition(point);
  if (!meets(fruits[k], dMachine)) return;
  pauseHandHint();
  fruitReady[k] = false;
  playEffect("tools_picked.mp3");
  dropFruit(k);
}

void GamePlaySceneEating::moveTool(int t, stage::Vec2 point) {
  tools[t]->setPosition(point);
  if (!meets(tools[t], potato)) return;
  isDragging = false;
  toolReady[t] = false;
  pauseHandHint();
  startToolWork(t);
}

void GamePlaySceneEating::moveItem(const FeedingStep& s, stage::Vec2 point) {
  stage::Node* item = this->*s.item;
  item->setPosition(point);
  if (!meets(item, s.baby == 0 ? d1 : d2)) return;
  isDragging = false;
  flagOf(s) = false;
  pauseHandHint();
  feed(s);
}

// --- the touch ends ------------------------------------------------------------------------------

// Let go before its target, an item glides home and waits again. A fruit or a tool keeps
// isDragging until it is home, so nothing can be picked meanwhile; a feeding item re-arms its
// flag only once it is home.
void GamePlaySceneEating::activityTouchEnded(stage::Vec2, const stage::Touch&) {
  for (int k : {fruitIndex, secondFruitIndex}) {
    if (isDragging && fruitArmed(k)) releaseFruit(k);
  }
  for (int t = 0; t < kTools; ++t) {
    if (isDragging && toolReady[t]) releaseTool(t);
  }
  for (const FeedingStep& s : kFeedingOrder) {
    if (isDragging && flagOf(s)) releaseItem(s);
  }
}

void GamePlaySceneEating::releaseFruit(int k) {
  fruitReady[k] = false;
  pauseHandHint();
  glideHome(fruits[k], fruitHome[k], kFruitGlide, [this, k] {
    isDragging = false;
    lid->setVisible(true);
    offerFruit(k);
  });
}

void GamePlaySceneEating::releaseTool(int t) {
  toolReady[t] = false;
  pauseHandHint();
  glideHome(tools[t], toolHome[t], kToolGlide, [this, t] {
    isDragging = false;
    toolReady[t] = true;
    shakeNodeEase(tools[t], 5, 0, 0.5);
  });
}

void GamePlaySceneEating::releaseItem(const FeedingStep& s) {
  flagOf(s) = false;
  isDragging = false;
  pauseHandHint();
  glideHome(this->*s.item, s.home, kItemGlide, [this, &s] { waitAgain(s); });
}
