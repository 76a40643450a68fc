// The spa: building the scene and the timed chains that lead from one task to the next.
#include "scenes/activities/spa/spa.h"

#include "scenes/activities/spa/spa_layout.h"
#include "shared/scene_files.h"
#include "stage/actions.h"
#include "stage/particle_emitter.h"
#include "stage/sprite.h"
#include "stage/timeline.h"

using namespace spa;

// --- building ------------------------------------------------------------------------------------

bool GamePlaySceneSpa::buildContent() {
  // The order counts: findNodes looks things up under root_, so the scene file goes in first, and
  // the timelines and grid items use the nodes it found.
  addMainSceneFile("spa.csb");
  addCaptureFrame();

  findNodes();
  runTimelines();
  createGridItems();
  return true;
}

void GamePlaySceneSpa::findNodes() {
  kidsPanel = root_->require("kidsBtn");
  for (int i = 0; i < kBabies; ++i) {
    kidButtons[i] = kidsPanel->require(numbered("btn", i + 1));
    babies[i] = root_->require(numbered("baby", i + 1));
    stage::Node* bone = babies[i]->require("centerBone_0/diaperBone");
    babyDiaper[i] = bone->require("diaper");
    babyDirt[i] = bone->require("dirt");
    babyFoam[i] = bone->require("foam");
    babyDrops[i] = bone->require("drops");
    babyPowder[i] = bone->require("powder");
    babyColoredDiaper[i] = bone->require("coloredDiaper");
    babyDecoration[i] = bone->require("decoration");
    babySticker[i] = bone->require("sticker");
  }
  mother = root_->require("mother");
  toolsPanel = root_->require("spaTools");
  tubTarget = root_->require("rect");
  handHint = root_->require("hand");
  soapButton = toolsPanel->require("soapBtn");
  spongeButton = toolsPanel->require("spongeBtn");
  showerButton = toolsPanel->require("showerBtn");
  shower = toolsPanel->require("shower");
  towelButton = toolsPanel->require("towelBtn");
  towel = toolsPanel->require("towel");
  diaperButton = toolsPanel->require("diaperBtn");
  popup = root_->require("popup");
  smell = root_->require("smell");
  tissue = root_->require("tissue");
  dirtyTissue = tissue->require("disrtyTissue");
  dirtySponge = spongeButton->require("dirtySponge");
  powderBottle = root_->require("powder");
  spongeParticles = dirtySponge->require("spongeParticles");
  showerParticle = shower->require("showerParticle");
  decorationPanel = root_->require("decorationNode");
  for (int i = 0; i < kCategories; ++i)
    categoryButtons[i] = decorationPanel->require(numbered("btn", i + 1));
  indicator = root_->require("indi");
  panelDiaper = decorationPanel->require("diaper");
  panelDecoration = decorationPanel->require("decoration");
  panelSticker = decorationPanel->require("sticker");
  tubFront1 = root_->require("tubFront1");
  tubFront2 = root_->require("tubFront2");
}

void GamePlaySceneSpa::runTimelines() {
  kidsTimeline = runSceneTimeline(kidsPanel, "spaKidsBtn.csb");
  for (int i = 0; i < kBabies; ++i) {
    babyTimelines[i] = runSceneTimeline(babies[i], numbered("babySpa", i + 1) + ".csb");
    playTimeline(babyTimelines[i], "weeping", true);
  }
  toolsTimeline = runSceneTimeline(toolsPanel, "spaTools.csb");
  motherTimeline = runSceneTimeline(mother, "mother.csb");
  playTimeline(motherTimeline, "motherAnim", true);
  handTimeline = runSceneTimeline(handHint, "hand.csb");
  popupTimeline = runSceneTimeline(popup, "spaPopup.csb");
  smellTimeline = runSceneTimeline(smell, "smell.csb");
  decorationTimeline = runSceneTimeline(decorationPanel, "diaperDecoration.csb");
  indicatorTimeline = runSceneTimeline(indicator, "indi.csb");
}

// --- the introduction ----------------------------------------------------------------------------

void GamePlaySceneSpa::startIntroduction() {
  // Each delay counts from the beat before it: the buttons come at 0.3 + 4.33 = 4.63 s and the
  // first one blinks at 5.46 s.
  runBeats({{0.3, [this] { motherIntroduces(); }},
            {4.33, plays(kidsTimeline, "btnsCome", "completion.mp3")},
            {0.83, [this] { firstKidBlinks(); }}});
}

void GamePlaySceneSpa::motherIntroduces() {
  playTimeline(popupTimeline, "anim", false);
  // This chain runs on the popup, alongside the scene's own: the mother speaks from 0.5 s to 3.0 s
  // and is back in her idle loop before the kid buttons come.
  popup->runAction(beats({{0.5, loops(motherTimeline, "speaking", "1st scene/popup 1.mp3")},
                          {2.5, loops(motherTimeline, "motherAnim")}}));
}

void GamePlaySceneSpa::firstKidBlinks() {
  playTimeline(kidsTimeline, "btnBlinks1", true);
  kidButtonActive[0] = true;
}

// --- bringing a baby in --------------------------------------------------------------------------

// Baby 1 comes down into the tub through the main timeline and the tools arrive after it; each
// later baby (the one whose button blinks is currentBaby) drops in once the one before has gone.
void GamePlaySceneSpa::bringBabyIn(int i) {
  // Cleared first, so a second tap on the same button cannot start the chain again.
  kidButtonActive[i] = false;
  playEffect("selection.mp3");
  kidsTimeline->gotoFrameAndPause(kKidsRestFrame);
  fireClick();
  // The tools come in with baby 1, so the later route has no beat for them. The diaper can be
  // tapped 1.0 + 1.16 + 1.33 = 3.49 s after the button for baby 1, and 3.63 s after it for the
  // others.
  if (i == 0) {
    playTimeline(mainTimeline_, "babyComes1", false);
    runBeats({{1.0, plays(toolsTimeline, "btnsCome", kPop)},
              {1.16, [this] { babyCries(); }},
              {1.33, [this] { armDiaperRemoval(); }}});
    return;
  }
  previousBabyGoes();
  runBeats({{1.3, [this] { babyArrives(); }},
            {1.0, [this] { babySettles(); }},
            {1.33, [this] { armDiaperRemoval(); }}});
}

// Baby 1 leaves up through the main timeline, behind the tub's rim; babies 2 and 3 drop out in
// front of it, so the rim opens at once for them.
void GamePlaySceneSpa::previousBabyGoes() {
  // Relies on nextBaby having moved currentBaby on. For baby 1 the index would be -1, so
  // bringBabyIn returns before it gets here.
  const int previous = currentBaby - 1;
  if (previous == 0) {
    playMain("babyGoes1", kPop);
    return;
  }
  playEffect(kPop);
  babies[previous]->runAction(stage::ease(stage::Ease::BackOut, stage::moveTo(1.0, kGone)));
  openTubFront();
}

void GamePlaySceneSpa::babyArrives() {
  if (currentBaby == 1) babies[0]->setVisible(false);
  playEffect(kPop);
  babies[currentBaby]->runAction(stage::ease(stage::Ease::BackOut, stage::moveTo(1.0, kSeat)));
  // For babies 3 and 4 previousBabyGoes has already opened the rim; after baby 1 it waits until
  // now, so that baby leaves behind the front rim.
  if (currentBaby == 1) openTubFront();
}

void GamePlaySceneSpa::babySettles() {
  // The drop to kSeat takes 1.0 s and this beat comes 1.0 s after it starts, so the front rim
  // returns as the baby lands.
  closeTubFront();
  babyCries();
}

void GamePlaySceneSpa::babyCries() {
  playTimeline(smellTimeline, "smell", false);
  playEffect("cry.mp3");
}

void GamePlaySceneSpa::armDiaperRemoval() {
  loopHandHint();
  // From here a tap anywhere in tubTarget takes the diaper off, not just one on the diaper itself.
  diaperRemovalReady = true;
}

// While a baby moves in or out, the rim drawn behind the babies stands in for the one in front.
void GamePlaySceneSpa::openTubFront() {
  tubFront2->setVisible(false);
  tubFront1->setVisible(true);
}

void GamePlaySceneSpa::closeTubFront() {
  tubFront2->setVisible(true);
  tubFront1->setVisible(false);
}

// --- the tasks of one baby -----------------------------------------------------------------------

void GamePlaySceneSpa::takeDiaperOff() {
  playEffect("selection.mp3");
  playTimeline(mainTimeline_, "diaperRemoved1", false);
  babyDiaper[currentBaby]->setVisible(false);
  playEffect("1st scene/removing pamper.mp3");
  runBeats({{1.0, mainPlays("tissueComes1", kPop)}, {1.0, arm(tissueActive)}});
}

void GamePlaySceneSpa::tissueDone() {
  tissue->runAction(beats(stage::moveTo(0.3, kTissueOut),
                          {{0, mainPlays("tissueGoes1")}, {1.0, [this] { armSoap(); }}}));
}

void GamePlaySceneSpa::armSoap() {
  playTimeline(toolsTimeline, "soapBtnBlinks", true);
  soapActive = true;
  // The tissue left rubLevel at 0 and foamLevel at 255. The soap counts nothing, so foamLevel is
  // set here for the sponge: from 0 it takes 201 moves to get above 200, while from 255 the first
  // move would give 256 and end the task at once.
  rubLevel = 255;
  foamLevel = 0;
  dirtyTissue->setOpacity(0);
}

void GamePlaySceneSpa::pourSoap() {
  // The beats follow the 0.3 s slide: the pouring starts at 1.13 s, the looping drip stops at 2.63
  // s and the sponge is armed at 3.63 s.
  soapButton->runAction(beats(stage::moveTo(0.3, kSoapPour), {{0.83,
                                                               [this] {
                                                                 playTimeline(toolsTimeline,
                                                                              "soapPours", false);
                                                                 playEffect("spa/drop.mp3", true);
                                                               }},
                                                              {1.5, stopSounds()},
                                                              {1.0, [this] { armSponge(); }}}));
}

void GamePlaySceneSpa::armSponge() {
  // The soap does not go through finishRubTask, so its burst and completion sound are given here.
  fireBurst();
  playEffect("completion.mp3");
  playTimeline(toolsTimeline, "spongeBtnBlinks", true);
  spongeActive = true;
}

void GamePlaySceneSpa::spongeDone() {
  spongeButton->runAction(beats(stage::moveTo(0.3, kSpongeHome), {{0, [this] { armShower(); }}}));
}

void GamePlaySceneSpa::armShower() {
  dirtySponge->setOpacity(0);
  spongeParticles->setVisible(false);
  playTimeline(toolsTimeline, "showerBtnBlinks", true);
  showerActive = true;
  // The shower counts rubLevel up as the opacity of the drops, so they start unseen; it reaches
  // 156 on the last counted move, then finishRub sets 255. foamLevel already holds the 255 that
  // the sponge left for the shower to count down.
  rubLevel = 0;
}

void GamePlaySceneSpa::showerDone() {
  shower->runAction(beats(stage::moveTo(0.3, kShowerHome), {{0, [this] { armTowel(); }}}));
}

void GamePlaySceneSpa::armTowel() {
  // The same swap as in waitAgain, repeated because a finished task does not pass through there.
  // rubLevel keeps the shower's 255, from which the towel counts down.
  showerButton->setVisible(true);
  shower->setVisible(false);
  showerParticle->setVisible(false);
  playTimeline(toolsTimeline, "towelBtnBlinks", true);
  towelActive = true;
}

void GamePlaySceneSpa::towelDone() {
  towel->runAction(beats(stage::moveTo(0.3, kTowelHome),
                         {{0, [this] { powderComes(); }}, {1.0, [this] { armPowder(); }}}));
}

void GamePlaySceneSpa::powderComes() {
  towel->setVisible(false);
  towelButton->setVisible(true);
  playTimeline(mainTimeline_, "powderComes1", false);
}

void GamePlaySceneSpa::armPowder() {
  // The powder needs no rubbing; these values are for the next baby's tissue. The towel left
  // rubLevel at 0, from which the tissue's first move would give -1, below its threshold of 99,
  // and finish at once.
  rubLevel = 255;
  foamLevel = 0;
  playTimeline(mainTimeline_, "powderBlinks1", true);
  powderActive = true;
}

void GamePlaySceneSpa::applyPowder() {
  powderActive = false;
  playEffect("selection.mp3");
  playTimeline(mainTimeline_, "powderApplies1", false);
  playEffect("pwder.mp3", true);
  // The powder fades in from 0.83 s to 2.16 s, ahead of the laugh at 2.83 s.
  babyPowder[currentBaby]->runAction(stage::seq(stage::delayTime(0.83), stage::fadeIn(1.33)));
  runBeats({{2.83, [this] { babyLaughs(); }}, {1.0, [this] { armDiaperButton(); }}});
}

void GamePlaySceneSpa::babyLaughs() {
  fireBurst();
  // Ends the looping powder sound. It has to come before the laugh below, which it would cut off
  // too.
  stopAllEffect();
  playTimeline(babyTimelines[currentBaby], "laughing", true);
  playTimeline(mainTimeline_, "powderGoes1", false);
  playEffect("1st scene/laughing baby during bath.mp3");
}

void GamePlaySceneSpa::armDiaperButton() {
  playTimeline(toolsTimeline, "diaperBtnBlinks", true);
  diaperButtonActive = true;
  // Without this reset the last baby's three picks would still count, and the next baby's first
  // pick would close the panel.
  categoryChosen = {};
  panelDecoration->setVisible(false);
  panelSticker->setVisible(false);
}

// --- after the new diaper ------------------------------------------------------------------------

void GamePlaySceneSpa::nextBaby(int lastCategory) {
  // Index 3 is the fourth baby, so currentBaby stays within the arrays of kBabies.
  if (currentBaby > 2) {
    runBeats({{0.3, [this, lastCategory] { levelEnd(lastCategory); }}});
    return;
  }
  // Moves on before the button is tapped, as bringBabyIn expects: 0 becomes 1, "btnBlinks2" plays
  // and kidButtonActive[1] is set. Until that tap, currentBaby names a baby still outside the tub.
  ++currentBaby;
  playTimeline(kidsTimeline, numbered("btnBlinks", currentBaby + 1), true);
  kidButtonActive[currentBaby] = true;
}

// The frame's celebration; when the last pick was a decoration the sound button goes too.
void GamePlaySceneSpa::levelEnd(int lastCategory) {
  showLevelEndOverlay();
  if (lastCategory == 1) hideSoundBtn();
}

// --- small helpers -------------------------------------------------------------------------------

void GamePlaySceneSpa::fireClick() {
  // The emitter may be null; a click then shows no sparkle.
  if (touchEmitter_) touchEmitter_->resetSystem();
}

void GamePlaySceneSpa::pauseHandHint() {
  handTimeline->gotoFrameAndPause(0);
}

void GamePlaySceneSpa::loopHandHint() {
  playTimeline(handTimeline, "handAnim", true);
}
