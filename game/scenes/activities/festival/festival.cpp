// The festival: building the scene and the timed chains that lead from one task to the next.
#include "scenes/activities/festival/festival.h"

#include <algorithm>

#include "shared/scene_files.h"
#include "stage/actions.h"
#include "stage/timeline.h"

using namespace festival;

// Looks up the scene's nodes, starts the idle loops and runs the tasks as timed chains. A chain
// ends in a step that sets a ready flag; the touch code clears that flag when a piece meets its
// outline and, once the slide is over, calls the step here that shows the result and starts the
// next chain. The dress-up works alike: its code calls back here when a baby is fully dressed.
// Indices and ready flags are members shared with the touch and dress-up code.
std::vector<std::string> GamePlaySceneFestival::burstEmitterFiles() const {
  return {"particles/explosionNew.plist", "particles/explosion.plist"};
}

// --- building ------------------------------------------------------------------------------------

bool GamePlaySceneFestival::buildContent() {
  addMainSceneFile("festival.csb");

  // The order matters: the timelines and the grid both need nodes that findNodes() stores.
  findNodes();
  runTimelines();
  createGridItems();
  return true;
}

void GamePlaySceneFestival::findNodes() {
  mother = root_->require("mother");
  for (int i = 0; i < kSticks; ++i) {
    parts[i] = root_->require(numbered("part", i));
    sticks[i] = root_->require(numbered("stick", i));
  }
  for (int j = 0; j < kFolds; ++j) foldCloths[j] = root_->require(numbered("foldCloth", j));
  // Runs one past the folds, to cloth 5, which is why the array holds kFolds + 1 nodes.
  for (int j = 0; j <= kFolds; ++j) cloths[j] = root_->require(numbered("cloth", j));
  ribbon = root_->require("ribbon");
  for (int k = 0; k < kFlags; ++k) {
    flags[k] = root_->require(numbered("flag", k));
    coloredFlags[k] = root_->require(numbered("coloredFlag", k));
    gridFlags[k] = root_->require(numbered("gridF", k));
  }
  dressUp = root_->require("dressUp");
  for (int c = 0; c < kCategories; ++c) categoryButtons[c] = dressUp->require(numbered("btn", c));
  for (int b = 0; b < kBabies; ++b) {
    // The scene counts babies from 1 and the arrays from 0, so babies[0] is "baby1".
    babies[b] = root_->require(numbered("baby", b + 1));
    for (int c = 0; c < kCategories; ++c)
      skins[b][c] = babies[b]->require(kCategoryTable[c].skinPath);
  }
  dCloth = root_->require("dCloth");
  dGlasses = root_->require("dGlasses");
  dCap = root_->require("dCap");
  dStick = root_->require("dStick");
  grid().findIn(dressUp, "grid");
}

void GamePlaySceneFestival::runTimelines() {
  motherTimeline = runSceneTimeline(mother, "mother.csb");
  playTimeline(motherTimeline, "motherAnim", true);
  dressUpTimeline = runSceneTimeline(dressUp, "festivalDressup.csb");
  for (int b = 0; b < kBabies; ++b) {
    babyTimelines[b] = runSceneTimeline(babies[b], numbered("festivalBaby", b + 1) + ".csb");
  }
  playTimeline(babyTimelines[1], "expression2", true);
}

// --- the introduction ----------------------------------------------------------------------------

void GamePlaySceneFestival::startIntroduction() {
  runBeats({{0.3, loops(babyTimelines[0], "laughing")},
            {0.2, loops(babyTimelines[1], "expression2")},
            {0.2, loops(babyTimelines[2], "expression")},
            {0.2, loops(babyTimelines[3], "laughing")}});
  // Runs beside the chain above. Each delay counts from the beat before, so stick 0 comes after
  // 7.3 s and can be taken at 8.3 s.
  runBeats({{0.3, mainPlays("momComes", "item-dragged.mp3")},
            {1.0, mainPlays("popup", kPop)},
            {1.0, sound("3rd scene/popup 3.mp3")},
            {3.0, mainPlays("popupGoes", kPop)},
            {1.0, mainPlays("momGoes")},
            {1.0, stickComes(0)},
            {1.0, [this] { stickWaits(0); }}});
}

// --- task 1: the sticks --------------------------------------------------------------------------

Cue GamePlaySceneFestival::stickComes(int i) {
  return mainPlays(numbered("stickComes", i), kPop);
}

// Also called when a dropped stick is home again, to restart the wobble that pickStick() paused.
void GamePlaySceneFestival::stickWaits(int i) {
  playTimeline(mainTimeline_, numbered("stickAnim", i), true);
  stickReady[i] = true;
}

// Stick i has slid onto its outline: the outline shows the stick from now on.
void GamePlaySceneFestival::stickPlaced(int i) {
  sticks[i]->setVisible(false);
  sticks[i]->setPosition(kOffScreen);
  parts[i]->setOpacity(255);
  fireBurst();
  playNumberedExpression(i + 1);
  if (i < kSticks - 1) {
    // Safe to advance before the stick arrives: its ready flag stays false for another 1.2 s, so
    // touches on it are ignored. After stick 5 the index stays put, and its cleared flag keeps the
    // stick tests false.
    stickIndex = i + 1;
    runBeats({{0.2, stickComes(i + 1)}, {1.0, [this, i] { stickWaits(i + 1); }}});
    return;
  }
  runBeats(
      {{0.3, mainPlays("foldClothesCome", "item-dragged.mp3")}, {1.33, [this] { foldWaits(0); }}});
}

// --- task 2: the folded cloths -------------------------------------------------------------------

// The piece on offer bobs up and down until it is picked up.
void GamePlaySceneFestival::foldWaits(int j) {
  foldReady[j] = true;
  // This moves the node itself, not the main timeline, so pickFold() has to stop the node's
  // actions and reset its position.
  shakeNodeEase(foldCloths[j], 0, 10, 0.5);
}

void GamePlaySceneFestival::foldPlaced(int j) {
  foldCloths[j]->setVisible(false);
  foldCloths[j]->setPosition(kOffScreen);
  fireBurst();
  cloths[j]->setOpacity(255);
  playNumberedExpression(j + 1);
  if (j < kFolds - 1) {
    foldIndex = j + 1;
    // No arrival clip or delay here, unlike the sticks: one "foldClothesCome" served all the
    // folds.
    foldWaits(j + 1);
    return;
  }
  runBeats({{0.3, mainPlays("flagsGridCome", "item-dragged.mp3")}, {2.0, [this] { flagsWait(); }}});
}

// --- task 3: the flags ---------------------------------------------------------------------------

void GamePlaySceneFestival::flagsWait() {
  playTimeline(mainTimeline_, "flagsBlink", true);
  flagReady.fill(true);
}

// Grid flag k has slid onto the line: the grey flag gives way to the coloured one.
void GamePlaySceneFestival::flagLands(int k) {
  playNumberedExpression(k + 1);
  flags[k]->runAction(stage::fadeTo(0.3, 0));
  gridFlags[k]->runAction(stage::fadeOut(0.3));
  coloredFlags[k]->runAction(stage::fadeIn(0.3));
  // Set as the fades start; dragFlag() runs checkFlags() 0.3 s later, when they end.
  flagDone[k] = true;
}

void GamePlaySceneFestival::checkFlags() {
  const bool allDone =
      std::all_of(flagDone.begin(), flagDone.end(), [](bool done) { return done; });
  if (!allDone) {
    fireBurst();
    playEffect("star_exploding.mp3");
    // pickFlag() paused the timeline, so the blink has to be started again for the flags still
    // left.
    playTimeline(mainTimeline_, "flagsBlink", true);
    return;
  }
  if (flagsFinished) return;
  flagsFinished = true;
  runBeats({{0.3, mainPlays("gridGoes", kPop)},
            {0.6, mainPlays("kidsCome", kPop)},
            {2.0, mainPlays("dressUpComes", kPop)},
            {2.0, [this] { dressUpStarts(); }}});
}

// --- task 4: the dress-up (the picks are in festival_dressup.cpp) --------------------------------

void GamePlaySceneFestival::dressUpStarts() {
  dressBusy = false;
  playTimeline(dressUpTimeline, "btnsAnim", true);
  categoryReady.fill(true);
  babyIndex = 0;
}

// Called only while babyIndex is below 3, so the raised index stays in range: 0 becomes 1 and
// plays "kid2Come". The caller has cleared categoryReady, which keeps the buttons dead until
// buttonsWait() a second later.
void GamePlaySceneFestival::nextBabyComes() {
  ++babyIndex;
  playMain("kid" + std::to_string(babyIndex + 1) + "Come", kPop);
  runBeats({{1.0, [this] { buttonsWait(); }}});
}

void GamePlaySceneFestival::buttonsWait() {
  categoryReady.fill(true);
  playTimeline(dressUpTimeline, "btnsAnim", true);
}

// categoryReady stays false from here on, so no category opens during the 2.3 s before the
// overlay.
void GamePlaySceneFestival::babiesComeBack() {
  runBeats({{0.3, mainPlays("kidsComeBack")}, {2.0, [this] { showLevelEndOverlay(); }}});
}

// --- small helpers -------------------------------------------------------------------------------

void GamePlaySceneFestival::playNumberedExpression(int n) {
  // Callers pass index + 1, so n runs from 1 to at most 7, for the last flag.
  playEffect("sounds/expression/" + std::to_string(n) + ".mp3");
}
