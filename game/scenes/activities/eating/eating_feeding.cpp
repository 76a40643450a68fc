// Eating: feeding the babies. Each item is dragged to one baby's drop area; it moves to a feeding
// point, the baby eats for 3 s, laughs, the item goes away (the cookies stay where they were
// eaten, shrunk to nothing) and the next item is offered. Baby 1 always comes before baby 2.
#include "scenes/activities/eating/eating.h"
#include "scenes/activities/eating/eating_layout.h"
#include "shared/scene_files.h"
#include "stage/actions.h"
#include "stage/timeline.h"

using namespace eating;

namespace {
constexpr double kEatingSeconds = 3.0;
constexpr double kToFeedingPoint = 0.3;
using E = GamePlaySceneEating;
}  // namespace

// clang-format off
const std::array<GamePlaySceneEating::FeedingStep, GamePlaySceneEating::kFeedingSteps>
    GamePlaySceneEating::kFeedingOrder = {{
    // 1: baby 1's bottle of milk
    {&E::feeder1, false, &E::feederReady, 0, 0, false, {295.62f, 357.29f}, 0,
     "4th scene/drinking.mp3", {{{&E::milk1, 0.9f, 0.01f, 3.0}, {nullptr, 0, 0, 0}}},
     true, kFeeder1Home, 1.0, "4th scene/talk3.mp3", &E::offerFeeder2,
     kFeeder1Home, Waiting::Sway, false, true},
    // 2: baby 2's bottle of milk
    {&E::feeder2, false, &E::feederReady, 1, 1, false, {607.16f, 356.35f}, 0,
     "4th scene/drinking.mp3", {{{&E::milk2, 0.9f, 0.01f, 3.0}, {nullptr, 0, 0, 0}}},
     true, kFeeder2Home, 1.0, "4th scene/talk4.mp3", &E::offerChipsSpoon,
     kFeeder2Home, Waiting::Sway, false, true},
    // 3: chips from the spoon for baby 1: one chip at once, the other nibbled
    {&E::spoon2, false, &E::spoonToBabyReady, 0, 0, false, {344.71f, 440.27f}, 0,
     "eating.mp3", {{{&E::spoon2Chip1, 0, 0, 0}, {&E::spoon2Chip2, 0.2f, 0.2f, 3.0}}},
     true, kSpoonHome, 1.0, "4th scene/talk4.mp3", &E::offerSpoonToBaby2,
     kSpoonHome, Waiting::SpoonBlinks, true, false},
    // 4: the rest of the chips for baby 2
    {&E::spoon2, false, &E::spoonToBabyReady, 1, 1, false, {658.72f, 438.44f}, 0,
     "eating.mp3", {{{&E::spoon2Chip2, 0, 0, 3.0}, {nullptr, 0, 0, 0}}},
     true, {341.87f, 84.76f}, 1.0, "4th scene/talk3.mp3", &E::offerCookie0,
     kSpoonHome, Waiting::SpoonBlinks, true, false},
    // 5, 6: a cookie each, eaten where it was dropped
    {&E::cookie0, false, &E::cookieReady, 0, 0, true, {0, 0}, 0,
     "eating.mp3", {{{&E::cookie0, 0, 0, 3.0}, {nullptr, 0, 0, 0}}},
     false, {0, 0}, 0, "4th scene/talk4.mp3", &E::offerCookie1,
     kCookie0Home, Waiting::Bounce, false, false},
    {&E::cookie1, false, &E::cookieReady, 1, 1, true, {0, 0}, 0,
     "eating.mp3", {{{&E::cookie1, 0, 0, 3.0}, {nullptr, 0, 0, 0}}},
     false, {0, 0}, 0, "4th scene/talk3.mp3", &E::offerGlass1,
     kCookie1Home, Waiting::Bounce, false, false},
    // 7, 8: a milkshake each, picked anywhere on the glasses' area
    {&E::glass1Back, true, &E::glassReady, 0, 0, true, {0, 0}, 5,
     "drinking.mp3", {{{&E::shake1, 0.8f, 0.01f, 3.0}, {nullptr, 0, 0, 0}}},
     true, kGlass1Home, 0.5, "4th scene/yay.mp3", &E::offerGlass2,
     kGlass1Home, Waiting::Bounce, false, false},
    {&E::glass2Back, true, &E::glassReady, 1, 1, true, {0, 0}, 5,
     "drinking.mp3", {{{&E::shake2, 0.8f, 0.01f, 3.0}, {nullptr, 0, 0, 0}}},
     true, kGlass2Home, 0.5, "4th scene/laughs2.mp3", &E::finishFeeding,
     kGlass2Home, Waiting::Bounce, false, false},
}};
// clang-format on

// The item reached its baby: it moves to where the baby eats, and the baby eats.
void GamePlaySceneEating::feed(const FeedingStep& s) {
  stage::Node* item = this->*s.item;
  const stage::Node* area = s.baby == 0 ? d1 : d2;
  const stage::Vec2 point =
      s.atDropArea ? stage::Vec2{area->position().x, area->position().y + s.raise} : s.feedingPoint;
  item->runAction(beats(stage::moveTo(kToFeedingPoint, point),
                        {{0, [this, &s] { startEating(s); }},  //
                         {kEatingSeconds, [this, &s] { doneEating(s); }}}));
}

void GamePlaySceneEating::startEating(const FeedingStep& s) {
  playTimeline(babyTimelines[s.baby], "eating", true);
  playEffect(s.eatingSound, true);
  for (const Shrink& shrink : s.shrinks) {
    if (!shrink.node) continue;
    stage::Node* node = this->*shrink.node;
    if (shrink.seconds <= 0) {
      node->setScale(shrink.sx, shrink.sy);
    } else {
      node->runAction(stage::scaleTo(shrink.seconds, shrink.sx, shrink.sy));
    }
  }
}

void GamePlaySceneEating::doneEating(const FeedingStep& s) {
  stopAllEffect();
  playEffect(s.line);
  fireBurst();
  playTimeline(babyTimelines[s.baby], "laughing", true);
  if (s.leaves) {
    (this->*s.item)
        ->runAction(stage::ease(stage::Ease::BackOut, stage::moveTo(s.leaveSeconds, s.leavesTo)));
  }
  (this->*s.offerNext)();
}

// --- what is offered next ------------------------------------------------------------------------

void GamePlaySceneEating::offerFeeder2() {
  shakeNodeEase(feeder2, 8, 0, 0.5);
  feederReady[1] = true;
  placeHandHint(kHintAtBaby2);
}

void GamePlaySceneEating::offerChipsSpoon() {
  playTimeline(mainTimeline_, "spoon2Blinks", true);
  chipsSpoonReady = true;
  placeHandHint(kHintAtBaby1);
}

// The chips spoon was tapped: it takes chips from the bowl.
void GamePlaySceneEating::takeChips() {
  chipsSpoonReady = false;
  playEffect("selection.mp3");
  playTimeline(mainTimeline_, "spoontakesChips", false);
  runBeats({{1.33, [this] { offerSpoonToBaby1(); }}});
}

void GamePlaySceneEating::offerSpoonToBaby1() {
  fireBurst();
  playTimeline(mainTimeline_, "spoon2Ready", true);
  spoonToBabyReady[0] = true;
}

void GamePlaySceneEating::offerSpoonToBaby2() {
  playTimeline(mainTimeline_, "spoon2Ready", true);
  spoonToBabyReady[1] = true;
  placeHandHint(kHintAtBaby2);
}

void GamePlaySceneEating::offerCookie0() {
  bounce(cookie0);
  cookieReady[0] = true;
  placeHandHint(kHintAtBaby1);
}

void GamePlaySceneEating::offerCookie1() {
  bounce(cookie1);
  cookieReady[1] = true;
  placeHandHint(kHintAtBaby2);
}

void GamePlaySceneEating::offerGlass1() {
  shakeNodeEase(glass1Back, 10, 0, 0.5);
  glassReady[0] = true;
  placeHandHint(kHintAtBaby1);
}

void GamePlaySceneEating::offerGlass2() {
  shakeNodeEase(glass2Back, 10, 0, 0.5);
  glassReady[1] = true;
  placeHandHint(kHintAtBaby2);
}

// Baby 2 has had its milkshake: the overlay comes half a second into its laugh.
void GamePlaySceneEating::finishFeeding() {
  runBeats({{0.5, [this] { showLevelEndOverlay(); }}});
}

// --- an item let go before it reached its baby ---------------------------------------------------

void GamePlaySceneEating::waitAgain(const FeedingStep& s) {
  stage::Node* item = this->*s.item;
  item->setLocalZOrder(0);
  startWaiting(item, s.waiting);
  flagOf(s) = true;
}

void GamePlaySceneEating::startWaiting(stage::Node* item, Waiting waiting) {
  switch (waiting) {
    case Waiting::Sway:
      shakeNodeEase(item, 8, 0, 0.5);
      break;
    case Waiting::SpoonBlinks:
      playTimeline(mainTimeline_, "spoon2Ready", true);
      break;
    case Waiting::Bounce:
      bounce(item);
      break;
  }
}
