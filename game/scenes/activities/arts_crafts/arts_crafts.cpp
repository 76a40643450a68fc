// Arts and crafts: building the scene, and the chains from the can choice to the opening of the
// sticker making.
#include "scenes/activities/arts_crafts/arts_crafts.h"

#include <algorithm>

#include "scenes/activities/arts_crafts/arts_crafts_layout.h"
#include "shared/scene_files.h"
#include "stage/actions.h"
#include "stage/sprite.h"
#include "stage/timeline.h"

using namespace crafts;

// Category c is the panel's button "btn" c and the grid's list c.
const std::array<GamePlaySceneArtsCrafts::Feature, GamePlaySceneArtsCrafts::kFeatures>
    GamePlaySceneArtsCrafts::kFeatureTable = {{
        {"artsCrafts/SodaCan/Grid/Hair/",
         "artsCrafts/SodaCan/Hair/",
         &Self::panelHair,
         &Self::tableHair,
         &Self::dHair,
         {319.09f, 323.05f},
         true,
         false},
        {"artsCrafts/SodaCan/Grid/Nose/",
         "artsCrafts/SodaCan/Nose/",
         &Self::panelNose,
         &Self::tableNose,
         &Self::dNose,
         {302.3f, 356.62f},
         false,
         false},
        {"artsCrafts/SodaCan/Grid/Eyes/",
         "artsCrafts/SodaCan/Eyes/",
         &Self::panelEyes,
         &Self::tableEyes,
         &Self::dEyes,
         {300.62f, 338.16f},
         false,
         false},
        {"artsCrafts/SodaCan/Grid/Lips/",
         "artsCrafts/SodaCan/Lips/",
         &Self::panelLips,
         &Self::tableLips,
         &Self::dLip,
         {305.66f, 351.58f},
         false,
         true},
    }};

std::vector<std::string> GamePlaySceneArtsCrafts::burstEmitterFiles() const {
  return {"particles/explosionNew.plist", "particles/explosion.plist"};
}

// --- building ------------------------------------------------------------------------------------

bool GamePlaySceneArtsCrafts::buildContent() {
  addMainSceneFile("artsCrafts.csb");

  // The nodes come first: the timelines are started on them, and the grids are filled into
  // tinDecor and making.
  findNodes();
  runTimelines();
  for (stage::Node* can : cans) shakeNodeEase(can, 0, 8, 0.6f);
  createGridItems();
  return true;
}

// Array indices start at 0, but most node names count from 1, so cans[0] is "can1" and trays[1] is
// "tray2". The "btn" names, and the "item" names inside making, count from 0 like their arrays.
void GamePlaySceneArtsCrafts::findNodes() {
  hand = root_->require("hand");
  mother = root_->require("mother");
  baby = root_->require("baby");
  for (int c = 0; c < kCans; ++c) cans[c] = root_->require(numbered("can", c + 1));
  tableTin = root_->require("Tin");
  tableHair = root_->require("hair");
  tableNose = root_->require("nose");
  tableEyes = root_->require("eyes");
  tableLips = root_->require("lips");

  tinDecor = root_->require("tinDecor");
  for (int c = 0; c < kFeatures; ++c) decorButtons[c] = tinDecor->require(numbered("btn", c));
  // These names also occur under root_, but here they are looked up in tinDecor: the panel parts
  // are the tin being decorated, the table parts its copy shown later by finishTin().
  panelTin = tinDecor->require("Tin");
  panelEyes = tinDecor->require("eyes");
  panelNose = tinDecor->require("nose");
  panelHair = tinDecor->require("hair");
  panelLips = tinDecor->require("lips");
  dEyes = tinDecor->require("dEyes");
  dHair = tinDecor->require("dHair");
  dLip = tinDecor->require("dLip");
  dNose = tinDecor->require("dNose");
  tinCross = tinDecor->require("cross");

  for (int t = 0; t < kTrays; ++t) {
    trays[t] = root_->require(numbered("tray", t + 1));
    deflated[t] = root_->require(numbered("b", t + 1));
  }
  // The first index is the tray's, so selectedTray picks the balloon colour directly in
  // blowBalloon().
  for (int k = 0; k < kBalloons; ++k) {
    balloons[0][k] = root_->require(numbered("pBaloon", k + 1));
    balloons[1][k] = root_->require(numbered("gBaloon", k + 1));
  }
  cylinder = root_->require("cylinder");

  stickerSelection = root_->require("stickerSelection");
  for (int s = 0; s < kStickers; ++s)
    selectionItems[s] = stickerSelection->require(numbered("item", s + 1));
  tick = stickerSelection->require("tick");
  selectionCross = stickerSelection->require("selectionCross");

  making = root_->require("making");
  pencil = making->require("pencil");
  brush = making->require("brush");
  scissor = making->require("scissor");
  cross2 = making->require("cross2");
  for (int i = 0; i < 4; ++i) {
    makingButtons[i] = making->require(numbered("btn", i));
    makingIcons[i] = makingButtons[i]->require(numbered("item", i));
  }
  for (int s = 0; s < kStickers; ++s) {
    sketches[s] = making->require(numbered("sketch", s + 1));
    colours[s] = making->require(numbered("color", s + 1));
    cutOuts[s] = making->require(numbered("cut", s + 1));
  }
  wallStickers[0] = root_->require("doll");
  wallStickers[1] = root_->require("iceCream");
}

// Mother and baby start moving at once. The other timelines are stored in members, because later
// steps start and pause them.
void GamePlaySceneArtsCrafts::runTimelines() {
  handTimeline = runSceneTimeline(hand, "hand.csb");
  playTimeline(runSceneTimeline(mother, "mother.csb"), "motherAnim", true);
  playTimeline(runSceneTimeline(baby, "roomBaby2.csb"), "expression", true);
  tinTimeline = runSceneTimeline(tinDecor, "tinDecoration.csb");
  tickTimeline = runSceneTimeline(tick, "tick.csb");
  makingTimeline = runSceneTimeline(making, "stickerMaking.csb");
  scissorTimeline = runSceneTimeline(scissor, "scissor.csb");
}

// Each grid item is a sprite of its parent panel, hidden until its page shows.
void GamePlaySceneArtsCrafts::createGridItems() {
  grid().findIn(tinDecor, "grid");
  grid().fill(tinDecor, gridFolders(kFeatureTable), kTinGridSlots);
  grid1().findIn(making, "grid");
  grid1().listOffset = kRibbonList;
  grid1().fill(making, {"artsCrafts/RibbonZoom/Grid/"}, kRibbonGridSlots);
}

// --- the tin can ---------------------------------------------------------------------------------

void GamePlaySceneArtsCrafts::chooseCan(int c) {
  // The chain runs on such flags: a step clears its own flag before anything moves, and a later
  // beat sets the next one. Here that is decorButtonReady, set by decorationOpens() once the panel
  // has been sent in.
  canReady = false;
  selectedCan = c;
  setPicture(panelTin, numbered("artsCrafts/", c + 1) + ".png");
  playEffect("expression/favourite.mp3");
  for (int i = 0; i < kCans; ++i) {
    // Ends the shake started in buildContent() before the slide begins. Each can has its own
    // target in kCanPlaces, whichever one was chosen.
    cans[i]->stopAllActions();
    cans[i]->runAction(stage::moveTo(kSlide, kCanPlaces[i]));
  }
  runBeats({{0.3, mainPlays("DecorComes", "item-drag.mp3")}, {1.0, [this] { decorationOpens(); }}});
}

void GamePlaySceneArtsCrafts::decorationOpens() {
  playTimeline(tinTimeline, "btnsAnim", true);
  decorButtonReady = {true, true, true, true};
}

// The picked feature flies from the grid onto the panel's tin.
void GamePlaySceneArtsCrafts::pickFeature(int category, int number) {
  const Feature& f = kFeatureTable[static_cast<size_t>(category)];
  // Category 3 with number 2, for example, gives "artsCrafts/SodaCan/Lips/2.png", flown by dLip to
  // panelLips. featureLands() rebuilds the same path from the same two numbers.
  const std::string picture = numbered(f.tinFolder, number) + ".png";
  gridFunOut();
  // Stays set for the whole flight; featureLands() clears it and restarts the button animation
  // that is paused here.
  decorBusy = true;
  tinTimeline->gotoFrameAndPause(0);
  stage::Node* flying = this->*f.flying;
  setPicture(flying, picture);
  flying->setVisible(true);
  // burstOnLanding only moves the burst: it fires either here or in featureLands(), once per pick.
  // tableAtPick does the same for the table part's picture.
  if (!f.burstOnLanding) fireBurst();
  playEffect("completion.mp3");
  if (f.tableAtPick) setPicture(this->*f.tablePart, picture);
  flying->runAction(beats(stage::moveTo(0.4, (this->*f.panelPart)->position()),
                          {{0, [this, category, number] { featureLands(category, number); }}}));
}

// Swaps the flying node for the panel's fixed part. The flyer is hidden and put back at its rest
// position, ready for another pick of the same category, while the fixed part takes the picture
// and becomes visible.
void GamePlaySceneArtsCrafts::featureLands(int category, int number) {
  const Feature& f = kFeatureTable[static_cast<size_t>(category)];
  const std::string picture = numbered(f.tinFolder, number) + ".png";
  stage::Node* flying = this->*f.flying;
  flying->setVisible(false);
  flying->setPosition(f.rest);
  if (f.burstOnLanding) fireBurst();
  stage::Node* part = this->*f.panelPart;
  setPicture(part, picture);
  part->setVisible(true);
  if (!f.tableAtPick) setPicture(this->*f.tablePart, picture);
  playExpressionLine();
  decorBusy = false;
  playTimeline(tinTimeline, "btnsAnim", true);
  // Picking a category again replaces its picture but adds nothing here: hair, nose, eyes and then
  // hair again still leaves the lips missing, so the method returns below.
  decorDone[static_cast<size_t>(category)] = true;

  if (!std::all_of(decorDone.begin(), decorDone.end(), [](bool done) { return done; })) return;
  // With all four categories done, the button animation restarted a few lines above is paused
  // again, and the empty braces set every button flag to false. Only the cross is then offered.
  tinTimeline->gotoFrameAndPause(0);
  decorButtonReady = {};
  pulse(tinCross);
  crossReady = true;
}

// The decorated tin goes on the table in the third can's place.
void GamePlaySceneArtsCrafts::finishTin() {
  crossReady = false;
  stopPulse(tinCross);
  playMain("decorGoes", kPop);
  cans[2]->setVisible(false);
  // The hair, eyes, nose and lips already got their pictures as each pick was made, so here they
  // only have to appear.
  for (stage::Node* n : {tableTin, tableHair, tableEyes, tableNose, tableLips}) n->setVisible(true);
  runBeats({{1.0, [this] { shakeNodeEase(trays[0], 5, 0, 0.5f); }},
            {0.2, [this] { secondTrayShakes(); }}});
}

// --- the balloons --------------------------------------------------------------------------------

void GamePlaySceneArtsCrafts::secondTrayShakes() {
  shakeNodeEase(trays[1], 5, 0, 0.5f);
  trayReady = true;
  // Only a starting value; chooseTray() overwrites it with the tapped tray.
  selectedTray = 0;
}

void GamePlaySceneArtsCrafts::chooseTray(int t) {
  trayReady = false;
  // Stored before the beats are queued, since cylinderComes() and blowBalloon() use it to find the
  // deflated balloon and the colour.
  selectedTray = t;
  playEffect("expression/febulous.mp3");
  for (int i = 0; i < kTrays; ++i) {
    trays[i]->stopAllActions();
    trays[i]->runAction(stage::moveTo(kSlide, kTrayPlaces[i]));
  }
  runBeats({{0.3, [this] { cylinderComes(); }}, {1.0, [this] { cylinderReady(); }}});
}

void GamePlaySceneArtsCrafts::cylinderComes() {
  stage::Node* b = deflated[static_cast<size_t>(selectedTray)];
  b->setVisible(true);
  b->runAction(stage::ease(stage::Ease::BackOut, stage::moveTo(1.0, kOnCylinder)));
  playMain("cylinderComes", "item-dragged.mp3");
}

void GamePlaySceneArtsCrafts::cylinderReady() {
  fireBurst();
  playTimeline(handTimeline, "handAnim", true);
  // balloonCount is the index of the balloon to blow up next, and each balloon has its own flag.
  // blowBalloon() clears that flag and balloonArrives() sets the one after it.
  pumpReady[static_cast<size_t>(balloonCount)] = true;
}

// Each tap on the cylinder blows up the next balloon of the tray's colour; it floats to the wall.
void GamePlaySceneArtsCrafts::blowBalloon() {
  // Matters for the first balloon only; for the later ones the deflated one is already hidden.
  deflated[static_cast<size_t>(selectedTray)]->setVisible(false);
  handTimeline->gotoFrameAndPause(0);
  pumpReady[static_cast<size_t>(balloonCount)] = false;
  playEffect("item-dragged.mp3");
  playEffect("baloon.mp3", true);
  // 3.2 s is the 3.0 s of growing plus the 0.2 s pause, so the blowing sound ends just as the
  // balloon sets off for the wall. The flight takes another 2.0 s, so balloonArrives() runs about
  // 5.2 s after the tap. Change these durations together.
  runBeats({{3.2, [this] { balloonSoundEnds(); }}});
  const size_t colour = static_cast<size_t>(selectedTray);
  const size_t k = static_cast<size_t>(balloonCount);
  balloons[colour][k]->runAction(
      beats(stage::actionList(
                stage::ease(stage::Ease::BackOut, stage::scaleTo(3.0, 1.0f)), stage::delayTime(0.2),
                stage::ease(stage::Ease::BackOut, stage::moveTo(2.0, kBalloonPlaces[colour][k]))),
            {{0, [this] { balloonArrives(); }}}));
}

void GamePlaySceneArtsCrafts::balloonSoundEnds() {
  // Has to come before the pop and the spoken line, or it would cut them off as well.
  stopAllEffect();
  playEffect(kPop);
  playExpressionLine();
}

void GamePlaySceneArtsCrafts::balloonArrives() {
  fireBurst();
  // The count stops at kBalloons - 1, which keeps it a valid index into pumpReady and balloons.
  // After the last balloon no pump flag is set again, and the chain moves on to the sticker
  // choice.
  if (balloonCount < kBalloons - 1) {
    ++balloonCount;
    playTimeline(handTimeline, "handAnim", true);
    pumpReady[static_cast<size_t>(balloonCount)] = true;
    return;
  }
  runBeats({{0.2, mainPlays("cylinderGoes", kPop)},
            {1.0, mainPlays("selectionComes", kPop)},
            {1.0, arm(stickerReady)}});
}

// --- the sticker choice --------------------------------------------------------------------------

void GamePlaySceneArtsCrafts::chooseSticker(int s) {
  stickerReady = false;
  selectedSticker = s;
  // A single tick node serves all the stickers, so it is moved onto the chosen one before its
  // animation starts.
  tick->setPosition(selectionItems[static_cast<size_t>(s)]->position());
  playEffect("expression/lovely.mp3");
  playTimeline(tickTimeline, "anim1", true);
  runBeats({{1.5, [this] { selectionCrossPulses(); }}});
}

void GamePlaySceneArtsCrafts::selectionCrossPulses() {
  // Stops the tick's animation, started in chooseSticker(), so that the pulsing cross is the only
  // thing calling for a tap.
  tickTimeline->gotoFrameAndPause(0);
  pulse(selectionCross);
  selectionCrossReady = true;
}

// Sends the selection panel out before the making panel comes in; ribbonReady is set only by the
// last beat, in makingOpens().
void GamePlaySceneArtsCrafts::closeSelection() {
  selectionCrossReady = false;
  stopPulse(selectionCross);
  playMain("selectionGoes", "item-dragged.mp3");
  runBeats({{1.0, mainPlays("makingComes", kPop)}, {1.0, [this] { makingOpens(); }}});
}

void GamePlaySceneArtsCrafts::makingOpens() {
  playTimeline(makingTimeline, "anim0", true);
  ribbonReady = true;
}

// --- small helpers -------------------------------------------------------------------------------

// The pulse that marks the cross to tap; stopped, the cross keeps its size.
void GamePlaySceneArtsCrafts::pulse(stage::Node* node) {
  scaleUpDown(node, 0.3f, 1.1f, 1.0f);
}

void GamePlaySceneArtsCrafts::stopPulse(stage::Node* node) {
  // Stopping can catch the node at any point of the pulse, so the scale is set back to 1
  // afterwards. This ends every action on the node, not just the pulse.
  node->stopAllActions();
  node->setScale(1);
}
