// The festival: building the scene and the timed chains that lead from one task to the next.
#include "scenes/activities/festival/festival.h"

#include <algorithm>

#include "shared/scene_files.h"
#include "stage/actions.h"
#include "stage/particle_emitter.h"
#include "stage/timeline.h"

using namespace festival;
using stage::callFunc;
using stage::delayTime;
using stage::seq;

namespace {
// Where the frame keeps the bursts it made from the files below.
constexpr size_t kExplosion = 1;
}  // namespace

std::vector<std::string> GamePlaySceneFestival::burstEmitterFiles() const {
  return {"particles/explosionNew.plist", "particles/explosion.plist"};
}

// --- building ------------------------------------------------------------------------------------

bool GamePlaySceneFestival::buildContent() {
  root_ = addMainSceneFile("festival.csb", rootTimeline_);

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
    babies[b] = root_->require(numbered("baby", b + 1));
    for (int c = 0; c < kCategories; ++c)
      skins[b][c] = babies[b]->require(kCategoryTable[c].skinPath);
  }
  dCloth = root_->require("dCloth");
  dGlasses = root_->require("dGlasses");
  dCap = root_->require("dCap");
  dStick = root_->require("dStick");
  grid().panel = dressUp->require("grid");
  grid().up = dressUp->require("up");
  grid().down = dressUp->require("down");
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

// --- entering ------------------------------------------------------------------------------------

void GamePlaySceneFestival::onEnter() {
  ActivityFrame::onEnter();
  // The finger's sparkle and its trail wait in the middle, the success burst a little left of it.
  for (stage::ParticleEmitter* e : {touchEmitter_, trailEmitter_}) {
    if (!e) continue;
    e->setPosition(kScreenCentre);
    e->setLocalZOrder(6);
  }
  if (burstEmitters_.size() > kExplosion) {
    explosion_ = burstEmitters_[kExplosion];
    explosion_->setPosition(kExplosionAt);
  }
}

// --- the introduction ----------------------------------------------------------------------------

void GamePlaySceneFestival::startIntroduction() {
  runAction(
      seq(delayTime(0.3), callFunc([this] { playTimeline(babyTimelines[0], "laughing", true); }),
          delayTime(0.2), callFunc([this] { playTimeline(babyTimelines[1], "expression2", true); }),
          delayTime(0.2), callFunc([this] { playTimeline(babyTimelines[2], "expression", true); }),
          delayTime(0.2), callFunc([this] { playTimeline(babyTimelines[3], "laughing", true); })));
  runAction(seq(delayTime(0.3), step(&GamePlaySceneFestival::momComes),   //
                delayTime(1.0), step(&GamePlaySceneFestival::momSpeaks),  //
                delayTime(1.0), step(&GamePlaySceneFestival::popupSays),  //
                delayTime(3.0), step(&GamePlaySceneFestival::popupGoes),  //
                delayTime(1.0), step(&GamePlaySceneFestival::momGoes),    //
                delayTime(1.0), callFunc([this] { stickComes(0); }),      //
                delayTime(1.0), callFunc([this] { stickWaits(0); })));
}

void GamePlaySceneFestival::momComes() {
  playRoot("momComes", false);
  playEffect("item-dragged.mp3");
}

void GamePlaySceneFestival::momSpeaks() {
  playRoot("popup", false);
  playEffect("pop_up_close.mp3");
}

void GamePlaySceneFestival::popupSays() {
  playEffect("3rd scene/popup 3.mp3");
}

void GamePlaySceneFestival::popupGoes() {
  playRoot("popupGoes", false);
  playEffect("pop_up_close.mp3");
}

void GamePlaySceneFestival::momGoes() {
  playRoot("momGoes", false);
}

// --- task 1: the sticks --------------------------------------------------------------------------

void GamePlaySceneFestival::stickComes(int i) {
  playRoot(numbered("stickComes", i), false);
  playEffect("pop_up_close.mp3");
}

void GamePlaySceneFestival::stickWaits(int i) {
  playRoot(numbered("stickAnim", i), true);
  stickReady[i] = true;
}

// Stick i has slid onto its outline: the outline shows the stick from now on.
void GamePlaySceneFestival::stickPlaced(int i) {
  sticks[i]->setVisible(false);
  sticks[i]->setPosition(kOffScreen);
  parts[i]->setOpacity(255);
  fireSuccess();
  playNumberedExpression(i + 1);
  if (i < kSticks - 1) {
    stickIndex = i + 1;
    runAction(seq(delayTime(0.2), callFunc([this, i] { stickComes(i + 1); }),  //
                  delayTime(1.0), callFunc([this, i] { stickWaits(i + 1); })));
    return;
  }
  runAction(seq(delayTime(0.3), step(&GamePlaySceneFestival::foldClothesCome),  //
                delayTime(1.33), callFunc([this] { foldWaits(0); })));
}

// --- task 2: the folded cloths -------------------------------------------------------------------

void GamePlaySceneFestival::foldClothesCome() {
  playRoot("foldClothesCome", false);
  playEffect("item-dragged.mp3");
}

// The piece on offer bobs up and down until it is picked up.
void GamePlaySceneFestival::foldWaits(int j) {
  foldReady[j] = true;
  shakeNodeEase(foldCloths[j], 0, 10, 0.5);
}

void GamePlaySceneFestival::foldPlaced(int j) {
  foldCloths[j]->setVisible(false);
  foldCloths[j]->setPosition(kOffScreen);
  fireSuccess();
  cloths[j]->setOpacity(255);
  playNumberedExpression(j + 1);
  if (j < kFolds - 1) {
    foldIndex = j + 1;
    foldWaits(j + 1);
    return;
  }
  runAction(seq(delayTime(0.3), step(&GamePlaySceneFestival::flagsGridCome),  //
                delayTime(2.0), step(&GamePlaySceneFestival::flagsWait)));
}

// --- task 3: the flags ---------------------------------------------------------------------------

void GamePlaySceneFestival::flagsGridCome() {
  playRoot("flagsGridCome", false);
  playEffect("item-dragged.mp3");
}

void GamePlaySceneFestival::flagsWait() {
  playRoot("flagsBlink", true);
  flagReady.fill(true);
}

// Grid flag k has slid onto the line: the grey flag gives way to the coloured one.
void GamePlaySceneFestival::flagLands(int k) {
  playNumberedExpression(k + 1);
  flags[k]->runAction(stage::fadeTo(0.3, 0));
  gridFlags[k]->runAction(stage::fadeOut(0.3));
  coloredFlags[k]->runAction(stage::fadeIn(0.3));
  flagDone[k] = true;
}

void GamePlaySceneFestival::checkFlags() {
  const bool allDone =
      std::all_of(flagDone.begin(), flagDone.end(), [](bool done) { return done; });
  if (!allDone) {
    fireSuccess();
    playEffect("star_exploding.mp3");
    playRoot("flagsBlink", true);
    return;
  }
  if (flagsFinished) return;
  flagsFinished = true;
  runAction(seq(delayTime(0.3), callFunc([this] {
                  playRoot("gridGoes", false);
                  playEffect("pop_up_close.mp3");
                }),
                delayTime(0.6), callFunc([this] {
                  playRoot("kidsCome", false);
                  playEffect("pop_up_close.mp3");
                }),
                delayTime(2.0), callFunc([this] {
                  playRoot("dressUpComes", false);
                  playEffect("pop_up_close.mp3");
                }),
                delayTime(2.0), step(&GamePlaySceneFestival::dressUpStarts)));
}

// --- task 4: the dress-up (the picks are in festival_dressup.cpp) --------------------------------

void GamePlaySceneFestival::dressUpStarts() {
  dressBusy = false;
  playTimeline(dressUpTimeline, "btnsAnim", true);
  categoryReady.fill(true);
  babyIndex = 0;
}

void GamePlaySceneFestival::nextBabyComes() {
  ++babyIndex;
  playRoot("kid" + std::to_string(babyIndex + 1) + "Come", false);
  playEffect("pop_up_close.mp3");
  runAction(seq(delayTime(1.0), step(&GamePlaySceneFestival::buttonsWait)));
}

void GamePlaySceneFestival::buttonsWait() {
  categoryReady.fill(true);
  playTimeline(dressUpTimeline, "btnsAnim", true);
}

void GamePlaySceneFestival::babiesComeBack() {
  runAction(seq(delayTime(0.3), callFunc([this] { playRoot("kidsComeBack", false); }),  //
                delayTime(2.0), callFunc([this] { showLevelEndOverlay(); })));
}

// --- small helpers -------------------------------------------------------------------------------

void GamePlaySceneFestival::fireSuccess() {
  if (explosion_) explosion_->resetSystem();
}

void GamePlaySceneFestival::playNumberedExpression(int n) {
  playEffect("sounds/expression/" + std::to_string(n) + ".mp3");
}

void GamePlaySceneFestival::playRoot(const std::string& animation, bool loop) {
  playTimeline(rootTimeline_, animation, loop);
}
