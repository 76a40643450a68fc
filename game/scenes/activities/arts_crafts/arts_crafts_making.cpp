// The sticker making: a ribbon colour from the second grid, then the pencil traces the sketch, the
// brush colours it and the scissors cut it out; a pulsing cross closes the panel and the sticker
// flies onto the wall before the game-end overlay.
#include "scenes/activities/arts_crafts/arts_crafts.h"
#include "scenes/activities/arts_crafts/arts_crafts_layout.h"
#include "shared/glide_home.h"
#include "shared/scene_files.h"
#include "stage/actions.h"
#include "stage/sprite.h"
#include "stage/timeline.h"

using namespace crafts;

const std::array<GamePlaySceneArtsCrafts::Sticker, GamePlaySceneArtsCrafts::kStickers>
    GamePlaySceneArtsCrafts::kStickerTable = {{
        {"artsCrafts/Doll/Color/",
         "artsCrafts/Ribbon/Doll/",
         {475.84f, 47.34f},
         {695.36f, 507.32f}},
        {"artsCrafts/iceCream/Color/",
         "artsCrafts/Ribbon/IceCream/",
         {367.26f, 43.46f},
         {696.36f, 507.23f}},
    }};

// The doll is cut out in three cuts, the ice cream in two; the first starts when the scissors
// reach the sketch, each later one when the blinking scissors are tapped.
const std::array<GamePlaySceneArtsCrafts::Cut, 3> GamePlaySceneArtsCrafts::kDollCuts = {{
    {"cut1", 2.33, &Self::dollCut2Ready, false},
    {"cut2", 2.66, &Self::dollCut3Ready, true},
    {"cut3", 4.33, nullptr, false},
}};
const std::array<GamePlaySceneArtsCrafts::Cut, 2> GamePlaySceneArtsCrafts::kIceCreamCuts = {{
    {"cut4", 1.66, &Self::iceCut2Ready, false},
    {"cut5", 3.33, nullptr, false},
}};

const std::array<GamePlaySceneArtsCrafts::Tool, 3> GamePlaySceneArtsCrafts::kTools = {{
    {&Self::pencilReady, 1, &Self::pencil, 90, {207.03f, 371.75f}, "anim1"},
    {&Self::brushReady, 2, &Self::brush, 140, {200.93f, 253.2f}, "anim2"},
    {&Self::scissorReady, 3, &Self::scissor, 90, {122.97f, 66.73f}, "anim3"},
}};

// --- the ribbon colour ---------------------------------------------------------------------------

void GamePlaySceneArtsCrafts::openRibbonGrid() {
  ribbonReady = false;
  playEffect("selection.mp3");
  makingTimeline->gotoFrameAndPause(kRibbonRestFrame);
  setGridList(kRibbonList);
  gridFun1();
}

// The colour goes on the sticker being made and on the one that will hang on the wall.
void GamePlaySceneArtsCrafts::pickRibbon(int number) {
  const Sticker& s = kStickerTable[static_cast<size_t>(selectedSticker)];
  gridFunOut1();
  fireBurst();
  playEffect("expression/wow.mp3");
  const std::string folder = numbered(s.colourFolder, number) + "/";
  setPicture(colours[static_cast<size_t>(selectedSticker)], folder + "2.png");
  setPicture(cutOuts[static_cast<size_t>(selectedSticker)], folder + "1.png");
  setPicture(wallStickers[static_cast<size_t>(selectedSticker)],
             numbered(s.ribbonFolder, number) + ".png");
  playTimeline(makingTimeline, "anim1", true);
  pencilReady = true;
  hand->setPosition(kHandAtSketch);
}

// --- the drawing tools ---------------------------------------------------------------------------

void GamePlaySceneArtsCrafts::takeTool(const Tool& t) {
  toolActive = true;
  playEffect("selection.mp3");
  makingIcons[static_cast<size_t>(t.button)]->setVisible(false);
  makingTimeline->gotoFrameAndPause(t.restFrame);
  (this->*t.tool)->setVisible(true);
  playTimeline(handTimeline, "handAnim", true);
}

// Let go before its work is done, a tool slides home and waits on its button again; its count of
// strokes stays, so the work goes on where it stopped.
void GamePlaySceneArtsCrafts::sendToolHome(const Tool& t) {
  toolActive = false;
  this->*t.ready = false;
  handTimeline->gotoFrameAndPause(0);
  glideHome(this->*t.tool, t.home, 0.3, [this, &t] { toolPutBack(t); });
}

void GamePlaySceneArtsCrafts::toolPutBack(const Tool& t) {
  (this->*t.tool)->setVisible(false);
  makingIcons[static_cast<size_t>(t.button)]->setVisible(true);
  playTimeline(makingTimeline, t.blinks, true);
  this->*t.ready = true;
}

// One stroke of the pencil or the brush over its target: the hint stops, the drawing sound runs
// once per drag, the count grows. True when the count has passed the end.
bool GamePlaySceneArtsCrafts::drawStroke(int32_t& strokes) {
  handTimeline->gotoFrameAndPause(0);
  if (!toolSoundOn) {
    toolSoundOn = true;
    playEffect("pencil.mp3", true);
  }
  ++strokes;
  return strokes > kStrokesToFinish;
}

void GamePlaySceneArtsCrafts::pencilFinished() {
  pencil->setVisible(false);
  makingIcons[1]->setVisible(true);
  playTimeline(makingTimeline, "anim2", true);
  brushReady = true;
}

void GamePlaySceneArtsCrafts::brushFinished() {
  brush->setVisible(false);
  makingIcons[2]->setVisible(true);
  playTimeline(makingTimeline, "anim3", true);
  scissorReady = true;
}

// --- the scissors --------------------------------------------------------------------------------

void GamePlaySceneArtsCrafts::startCut(const Cut& c) {
  playTimeline(scissorTimeline, "working", true);
  playEffect("scissor.mp3", true);
  playTimeline(makingTimeline, c.animation, false);
  making->runAction(beats({{c.seconds, [this, &c] {
                              if (c.opens) {
                                cutDone(c);
                              } else {
                                lastCutDone();
                              }
                            }}}));
}

void GamePlaySceneArtsCrafts::cutDone(const Cut& c) {
  if (c.burstWhenDone) fireBurst();
  stopAllEffect();
  playTimeline(scissorTimeline, "blinking", true);
  this->*c.opens = true;
}

// The sticker is cut out: the scissors go back on their button and the paper around the sticker
// fades away.
void GamePlaySceneArtsCrafts::lastCutDone() {
  scissor->setVisible(false);
  makingIcons[3]->setVisible(true);
  scissorTimeline->gotoFrameAndPause(0);
  stopAllEffect();
  colours[static_cast<size_t>(selectedSticker)]->runAction(stage::fadeOut(2.0));
  making->runAction(beats({{2.0, [this] { makingCrossPulses(); }}}));
}

void GamePlaySceneArtsCrafts::makingCrossPulses() {
  fireBurst();
  stopAllEffect();
  pulse(cross2);
  makingCrossReady = true;
}

// --- the end of the game -------------------------------------------------------------------------

void GamePlaySceneArtsCrafts::finishMaking() {
  makingCrossReady = false;
  stopPulse(cross2);
  playMain("makingGoes", "item-dragged.mp3");
  runBeats({{1.0, [this] { stickerFlies(); }}});
}

void GamePlaySceneArtsCrafts::stickerFlies() {
  const size_t s = static_cast<size_t>(selectedSticker);
  wallStickers[s]->runAction(
      beats(stage::actionList(
                stage::delayTime(1.0),
                stage::ease(stage::Ease::BackOut, stage::moveTo(1.0, kStickerTable[s].wall))),
            {{0, [this] { gameEnds(); }}}));
}

// Whichever sticker was made, the overlay is the game end's, for activity 6.
void GamePlaySceneArtsCrafts::gameEnds() {
  fireBurst();
  showLevelEndOverlay();
}
