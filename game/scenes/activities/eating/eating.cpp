// Eating: building the scene and the timed chains that lead from one task to the next, up to the
// feeding (eating_feeding.cpp).
#include "scenes/activities/eating/eating.h"

#include "scenes/activities/eating/eating_layout.h"
#include "shared/scene_files.h"
#include "stage/actions.h"
#include "stage/sprite.h"
#include "stage/timeline.h"

using namespace eating;

namespace {
// The two milkshakes' fruits: 0 to 2, then 3 to 5.
constexpr int kFruitsPerShake = 3;
// Integer division picks the milkshake: fruits 0, 1 and 2 give 0, fruits 3, 4 and 5 give 1. The
// result is also the g that the blender methods take.
int shakeOf(int fruit) {
  return fruit / kFruitsPerShake;
}
}  // namespace

// --- building ------------------------------------------------------------------------------------

bool GamePlaySceneEating::buildContent() {
  // The scene file comes first because findNodes() looks everything up from root_, and
  // runTimelines() in turn needs the nodes findNodes() stored.
  addMainSceneFile("eating.csb");
  addCaptureFrame();

  findNodes();
  runTimelines();
  // The homes come from the layout tables, not from where the nodes stand now, so a changed scene
  // file needs the tables changed with it.
  for (int k = 0; k < kFruits; ++k) fruitHome[k] = kFruitHomes[k];
  for (int t = 0; t < kTools; ++t) toolHome[t] = kToolHomes[t];
  return true;
}

// Parents are stored before the children looked up through them, so the order of the lines
// matters. Most numbered names start at 1 while the arrays start at 0 (chairs[0] is "chair1"), but
// the fruits count from 0 in both.
void GamePlaySceneEating::findNodes() {
  for (int b = 0; b < 2; ++b) {
    chairs[b] = root_->require(numbered("chair", b + 1));
    babies[b] = chairs[b]->require(numbered("baby", b + 1));
    belts[b] = babies[b]->require("centerBone_0/belt");
    popups[b] = root_->require(numbered("popup", b + 1));
    glasses[b] = root_->require(numbered("glass", b + 1));
  }
  seatBelt = root_->require("seatBelt");
  leftPart = seatBelt->require("leftPart");
  rightPart = seatBelt->require("rightPart");
  cross = seatBelt->require("cross");
  handHint = root_->require("hand");

  blender = root_->require("milkShake");
  machineBase = blender->require("machineBase");
  lid = machineBase->require("lid");
  img1 = blender->require("img1");
  img2 = blender->require("img2");
  dMachine = blender->require("dMachine");
  for (int k = 0; k < kFruits; ++k) {
    fruits[k] = blender->require(numbered("f", k));
    blenderFruits[k] = machineBase->require(numbered("fruit", k));
  }

  glass1Back = root_->require("glass1Back");
  glass2Back = root_->require("glass2Back");
  shake1 = glass1Back->require("shake1");
  shake2 = glass2Back->require("shake2");
  plate1 = root_->require("plate1");
  plate2 = root_->require("plate2");
  bottle = root_->require("bottle");
  bowl = root_->require("bowl");
  tissueBox = root_->require("tissueBox");
  feeder1 = root_->require("feeder1");
  feeder2 = root_->require("feeder2");
  milk1 = feeder1->require("milk1");
  lid1 = feeder1->require("lid1");
  milk2 = feeder2->require("milk2");
  // Unlike lid1, which hangs under its feeder, this lid is a child of the root: its position is in
  // the root's space and it does not follow feeder2 when that moves.
  lid2 = root_->require("lid2");
  spoon1 = root_->require("spoon1");
  sugar = spoon1->require("sugar");
  spoon2 = root_->require("spoon2");
  spoon2Chip1 = spoon2->require("1");
  spoon2Chip2 = spoon2->require("2");
  spoon3 = root_->require("spoon3");
  spoon3Chips = {spoon3->require("1"), spoon3->require("2")};

  // The group and the potato inside it have the same name, so the inner one has to be looked up
  // through the group.
  potatoGroup = root_->require("potato");
  potato = potatoGroup->require("potato");
  for (int t = 0; t < kTools; ++t) tools[t] = potatoGroup->require(numbered("tool", t + 1));
  potato2 = root_->require("potato2");
  chips = root_->require("chips");
  cookie0 = root_->require("cookie0");
  cookie1 = root_->require("cookie1");
  d1 = root_->require("d1");
  d2 = root_->require("d2");
  glassD = root_->require("glassD");
}

// Each nested scene gets a timeline of its own, so babies, popups, hand, blender and potato can
// play at the same time as the main timeline. The hand hint helpers need handTimeline, so this has
// to run before the introduction.
void GamePlaySceneEating::runTimelines() {
  for (int b = 0; b < 2; ++b) {
    babyTimelines[b] = runSceneTimeline(babies[b], numbered("eatingBaby", b + 1) + ".csb");
    playTimeline(babyTimelines[b], "weeping", true);
    popupTimelines[b] = runSceneTimeline(popups[b], numbered("popup", b + 1) + ".csb");
  }
  handTimeline = runSceneTimeline(handHint, "hand.csb");
  blenderTimeline = runSceneTimeline(blender, "milkShake.csb");
  potatoTimeline = runSceneTimeline(potatoGroup, "potato.csb");
}

// --- the seat belts ------------------------------------------------------------------------------

void GamePlaySceneEating::startIntroduction() {
  // Each time in a list of beats counts from the beat before it: the belt comes at 0.3 s and can
  // be tapped at 1.3 s.
  runBeats({{0.3, mainPlays("seatBeltCmes", kPop)},  //
            {1.0, [this] { armSeatBelt(); }}});
}

void GamePlaySceneEating::armSeatBelt() {
  loopHandHint();
  seatBeltReady = true;
}

// One tap buckles both babies in; then the babies think of what they will get, and the kitchen
// comes in.
void GamePlaySceneEating::fastenSeatBelts() {
  // The flag is cleared before anything else, so that a second tap cannot start this long chain
  // again while it runs.
  seatBeltReady = false;
  pauseHandHint();
  const std::string buckled = "eating/seat Belt/1/For Both Side (2).png";
  for (stage::Node* part : {leftPart, rightPart}) {
    // The parts are kept as plain nodes, and the picture can only be set on a sprite; a node of
    // another type keeps its look.
    if (auto* sprite = dynamic_cast<stage::Sprite*>(part)) sprite->setPicture(buckled);
  }
  for (int b = 0; b < 2; ++b) {
    if (auto* sprite = dynamic_cast<stage::Sprite*>(belts[b])) {
      sprite->setPicture(numbered("eating/", b + 1) + ".png");
    }
  }
  fireBurst();
  playEffect("4th scene/impressive.mp3");
  // The waits add up: the first fruit is offered 8.8 s after the tap, just as the 0.5 s fade of
  // img1 ends.
  runBeats({{1.0, mainPlays("seatBeltGoes", kPop)},
            {1.0, popupsPlay("anim1", kPop)},
            {1.0, popupsPlay("itemAnim")},
            {1.0, popupsPlay("anim2", kPop)},
            {1.0, mainPlays("tableComes", kPop)},
            {1.0, mainPlays("glassesCome", kPop)},
            {1.0, mainPlays("milkShakeComes", kPop)},
            {1.3, [this] { img1->runAction(stage::fadeIn(0.5)); }},
            {0.5, [this] {
               offerFruit(0);
               placeHandHint(kHintAtJarTop);
             }}});
}

Cue GamePlaySceneEating::popupsPlay(const std::string& animation, const std::string& sound) {
  // The strings are captured by value because the cue runs seconds later, when the caller's
  // arguments are gone. An empty sound plays nothing, as for "itemAnim".
  return [this, animation, sound] {
    for (stage::Timeline* popup : popupTimelines) playTimeline(popup, animation, false);
    if (!sound.empty()) playEffect(sound);
  };
}

// --- the milkshakes ------------------------------------------------------------------------------

void GamePlaySceneEating::offerFruit(int k) {
  fruitReady[k] = true;
  shakeNodeEase(fruits[k], 0, 10, 0.5);
}

// Fruit k reached the blender: it falls in, and its piece shows in the jar.
void GamePlaySceneEating::dropFruit(int k) {
  fruits[k]->runAction(
      beats(stage::moveTo(0.3, kFruitIntoJar), {{0, [this, k] { fruitInJar(k); }},  //
                                                {0.2, [this, k] { afterFruit(k); }}}));
}

// The fruit's fade of 0.3 s outlasts the 0.2 s beat that follows in dropFruit(), so the next fruit
// is already on offer while this one is still fading.
void GamePlaySceneEating::fruitInJar(int k) {
  fruits[k]->runAction(stage::fadeOut(0.3));
  blenderFruits[k]->runAction(stage::fadeIn(0.2));
  lid->setVisible(true);
}

// The next fruit of the same milkshake, or the blender once it has all three.
void GamePlaySceneEating::afterFruit(int k) {
  // The drag ends here, not when the fruit is let go: 0.3 s of falling and 0.2 s of waiting come
  // first.
  isDragging = false;
  if (shakeOf(k) == 0) {
    if (fruitIndex < 2) {
      ++fruitIndex;
      offerFruit(fruitIndex);
      return;
    }
    // From here fruitIndex no longer counts fruits but holds the milkshake's number for
    // blenderReady(). With fruits 0, 1, 2 it goes 0, 1, 2 and then back to 0; the second milkshake
    // counts in secondFruitIndex up to 5 and sets it to 1.
    fruitIndex = 0;
  } else {
    if (secondFruitIndex < 5) {
      ++secondFruitIndex;
      offerFruit(secondFruitIndex);
      return;
    }
    fruitIndex = 1;
  }
  blenderReady(fruitIndex);
}

void GamePlaySceneEating::blenderReady(int g) {
  placeHandHint(kHintAtJar);
  loopHandHint();
  // Opening the step comes last, once the hint points at the jar; g indexes blendReady and
  // pourReady alike and also ends the blender's animation names, as in "shake0".
  blendReady[g] = true;
}

void GamePlaySceneEating::blend(int g) {
  blendReady[g] = false;
  pauseHandHint();
  // For g = 1 this runs over k = 3, 4 and 5. The fade lasts the same 3 s as the wait below, so the
  // pieces are gone when the glass comes; change both together.
  for (int k = g * kFruitsPerShake; k < (g + 1) * kFruitsPerShake; ++k) {
    blenderFruits[k]->runAction(stage::fadeOut(3.0));
  }
  playEffect("machine.mp3", true);
  playTimeline(blenderTimeline, numbered("shake", g), false);
  runBeats({{3.0, [this, g] { glassComes(g); }}});
}

// The glass comes under the jar, and the same tap now pours.
void GamePlaySceneEating::glassComes(int g) {
  // This ends the looping machine sound started in blend(). It must come before the pop, which it
  // would otherwise cut off.
  stopAllEffect();
  playTimeline(blenderTimeline, numbered("glassComes", g), false);
  playEffect(kPop);
  loopHandHint();
  pourReady[g] = true;
}

void GamePlaySceneEating::pour(int g) {
  pourReady[g] = false;
  pauseHandHint();
  playTimeline(blenderTimeline, numbered("pourShake", g), false);
  // Two separate chains, both counted from the tap: the pouring sound runs from 1 s to 2 s, and
  // afterPour() comes at 2.66 s. Joined into one list, the last wait would have to be 0.66 s.
  runBeats({{1.0, loopSound("pouring-liquid.mp3")}, {1.0, stopSounds()}});
  runBeats({{2.66, [this, g] { afterPour(g); }}});
}

// After the first milkshake its second one's fruits come; after the second, the potato.
void GamePlaySceneEating::afterPour(int g) {
  if (g == 0) {
    // secondFruitIndex has not moved yet at this point, so it names the first fruit of the second
    // milkshake; afterFruit() counts it on from there.
    offerFruit(secondFruitIndex);
    placeHandHint(kHintAtJarTop);
    return;
  }
  kitchenChange();
}

// --- the potato ----------------------------------------------------------------------------------

void GamePlaySceneEating::kitchenChange() {
  // The glasses vanish at once and itemsCome() shows the glass1Back and glass2Back nodes 1.5 s
  // later. The first tool is on offer after 4.5 s.
  for (stage::Node* glass : glasses) glass->setVisible(false);
  runBeats({{0.5, mainPlays("milkShakeGoes", kPop)},
            {1.0, [this] { itemsCome(); }},
            {2.0, mainPlays("potatocomes", kPop)},
            {1.0, [this] { offerTool(0); }}});
}

void GamePlaySceneEating::itemsCome() {
  glass1Back->setVisible(true);
  glass2Back->setVisible(true);
  playMain("itemsCome", kPop);
}

// Tool t (0 to 2 here: the scene's "tool1" to "tool3") waits to be picked.
void GamePlaySceneEating::offerTool(int t) {
  toolReady[t] = true;
  shakeNodeEase(tools[t], 5, 0, 0.5);
  // The hint is moved for the first tool only; the later ones draw the eye by their shaking.
  if (t == 0) placeHandHint(kHintAtPotato);
}

void GamePlaySceneEating::startToolWork(int t) {
  // The chain runs on the tool's own node: 0.3 s of sliding, then the work, then afterTool() after
  // that tool's entry in kToolWorkSeconds. The entry has to match the length of the working
  // animation, since nothing here listens for its end.
  tools[t]->runAction(beats(
      stage::moveTo(0.3, kToolWorkPoints[t]),
      {{0, [this, t] { toolStarts(t); }}, {kToolWorkSeconds[t], [this, t] { afterTool(t); }}}));
}

void GamePlaySceneEating::toolStarts(int t) {
  // Tool 0 plays "tool1Working": the animation names count from 1, like the node names.
  playTimeline(potatoTimeline, numbered("tool", t + 1) + "Working", false);
  playEffect("scissor.mp3", true);
}

void GamePlaySceneEating::afterTool(int t) {
  // The looping cutting sound is stopped before the spoken line starts, or the line would be
  // silenced with it.
  stopAllEffect();
  if (t < kTools - 1) {
    playExpressionLine();
    offerTool(t + 1);
    return;
  }
  potatoGoes();
}

// The chips are cut: the board goes and the chips lie in the bowl.
void GamePlaySceneEating::potatoGoes() {
  potatoTimeline->gotoFrameAndPause(kPotatoDoneFrame);
  potato->setVisible(false);
  potatoGroup->runAction(stage::ease(stage::Ease::BackOut, stage::moveTo(1.0, kPotatoGone)));
  playEffect("item-dragged.mp3");
  // The wait equals the 1 s move above, so the chips appear when the board has finished leaving.
  runBeats({{1.0, [this] { chipsReady(); }}});
}

void GamePlaySceneEating::chipsReady() {
  potato2->setVisible(false);
  chips->setVisible(true);
  // The blinking loops on the main timeline until sprinkleSugar() takes that timeline over.
  playTimeline(mainTimeline_, "spoon1Blinks", true);
  sugarReady = true;
}

// --- sugar and milk ------------------------------------------------------------------------------

void GamePlaySceneEating::sprinkleSugar() {
  sugarReady = false;
  playEffect("selection.mp3");
  // The blinking is halted on a fixed frame first, so the pouring does not start from whatever
  // moment of the blink the tap fell on.
  mainTimeline_->gotoFrameAndPause(kSugarRestFrame);
  playTimeline(mainTimeline_, "spoonPoursSooger", false);
  // The sounds fall at 2.16 s and 3.32 s. The chain below counts from the tap as well and closes
  // the step at 4.33 s.
  runBeats({{2.16, sound("progress_bar.mp3")}, {1.16, sound("progress_bar.mp3")}});
  runBeats({{4.33, [this] { sugarDone(); }}});
}

void GamePlaySceneEating::sugarDone() {
  fireBurst();
  playEffect("4th scene/impressive.mp3");
  playTimeline(mainTimeline_, "bottleBlinks", true);
  bottleReady = true;
}

void GamePlaySceneEating::fillFeeders() {
  bottleReady = false;
  playEffect("selection.mp3");
  playTimeline(mainTimeline_, "milkInFieder", false);
  // The milk is heard twice, once per feeder: from 0.83 s to 1.83 s and from 2.99 s to 3.99 s.
  // Each loop needs its own stop, and both are over before feedersFilled() at 5 s.
  runBeats({{0.83, loopSound("pouring-liquid.mp3")},
            {1.0, stopSounds()},
            {1.16, loopSound("pouring-liquid.mp3")},
            {1.0, stopSounds()}});
  runBeats({{5.0, [this] { feedersFilled(); }}});
}

// The milk is in: feeding begins with baby 1's bottle; the hint lies down to point at the babies.
void GamePlaySceneEating::feedersFilled() {
  fireBurst();
  playEffect("4th scene/gorgeous.mp3");
  shakeNodeEase(feeder1, 8, 0, 0.5);
  feederReady[0] = true;
  handHint->setRotation(kHintFeedingRotation);
  placeHandHint(kHintAtBaby1);
}

// --- small helpers -------------------------------------------------------------------------------

void GamePlaySceneEating::pauseHandHint() {
  // This only freezes the hand on its first frame; it neither hides nor moves it.
  handTimeline->gotoFrameAndPause(0);
}

void GamePlaySceneEating::loopHandHint() {
  playTimeline(handTimeline, "handAnim", true);
}

// Forever: up 8 with a bounce, down again with a back-out.
void GamePlaySceneEating::bounce(stage::Node* node) {
  // The two moves cancel out (8 - 8 = 0), so the node does not drift however many rounds of 1 s it
  // makes. They are relative moves: stopped in mid-round, the node stays off its resting place,
  // and a new bounce would start from there.
  node->runAction(stage::repeatForever(
      stage::seq(stage::ease(stage::Ease::BounceOut, stage::moveBy(0.5, {0, 8})),
                 stage::ease(stage::Ease::BackOut, stage::moveBy(0.5, {0, -8})))));
}
