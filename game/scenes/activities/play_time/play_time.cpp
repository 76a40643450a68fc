// Play time: building the room and the timed chains that lead from one step of the three games
// to the next.
#include "scenes/activities/play_time/play_time.h"

#include "shared/glide_home.h"
#include "shared/scene_files.h"
#include "stage/actions.h"
#include "stage/sprite.h"
#include "stage/timeline.h"

using namespace play_time;

namespace {

// The cast gives null for a node that is not a sprite, and the result is then an empty string.
// findNodes uses this to remember the quiz pictures that chooseLetter later puts back.
std::string pictureOf(const stage::Node* node) {
  auto* sprite = dynamic_cast<const stage::Sprite*>(node);
  return sprite ? sprite->picture() : std::string();
}

// Piece n (1..4) of stage r (1..3) of puzzle picture p (1..4).
std::string piecePicture(int p, int r, int n) {
  // The numbers here count from 1 while the callers' loops count from 0, so they add one: p 2, r
  // 1, n 4 gives "playTime/Puzzle/2/1/4.png".
  return "playTime/Puzzle/" + std::to_string(p) + "/" + std::to_string(r) + "/" +
         std::to_string(n) + ".png";
}

// Indexed by the stage counted from 0, with the piece index appended: piece 2 of stage 0 is
// "placed2", while piece 0 of stage 2 is "placed2_0". The underscore keeps the two apart.
const char* const kTargetPrefixes[GamePlayScenePlayTime::kStages] = {"placed", "placed1_",
                                                                     "placed2_"};

}  // namespace

// Category k is the grid list k and tool button k.
const std::array<GamePlayScenePlayTime::GridCategory, GamePlayScenePlayTime::kTools>
    GamePlayScenePlayTime::kGridCategories = {{
        {"playTime/Abc/3/Grid/Color/", "playTime/Abc/3/Color/", &GamePlayScenePlayTime::placedColor,
         &GamePlayScenePlayTime::colorLayer},
        {"playTime/Abc/3/Grid/Deco/", "playTime/Abc/3/Deco/", &GamePlayScenePlayTime::placedDeco,
         &GamePlayScenePlayTime::deco},
        {"playTime/Abc/3/Grid/Sticker/", "playTime/Abc/3/Sticker/",
         &GamePlayScenePlayTime::placedSticker, &GamePlayScenePlayTime::sticker},
    }};

// The room's idle loop starts once the scene has settled, unless a game has already taken the
// main timeline for one of its panels.
stage::Timeline* GamePlayScenePlayTime::mainTimeline() const {
  // openPuzzleBox sets gameStarted and resetScene leaves it set, so the idle loop is not offered
  // again between rounds.
  return gameStarted ? nullptr : mainTimeline_;
}

// --- building ------------------------------------------------------------------------------------

bool GamePlayScenePlayTime::buildContent() {
  addMainSceneFile("playTime.csb");

  findNodes();
  runTimelines();
  createPieces();
  createGridItems();
  return true;
}

void GamePlayScenePlayTime::findNodes() {
  fan = root_->require("fan");
  hand = root_->require("hand");
  for (size_t i = 0; i < babies.size(); ++i)
    babies[i] = root_->require(numbered("baby", static_cast<int>(i) + 1));
  puzzleBox = root_->require("puzzleBox");
  abcBox = root_->require("abcBox");
  puzzleSelect = root_->require("puzzleSelect");
  // The puzzle buttons are named from "0", unlike the letters and quiz pictures below, whose names
  // start at "1".
  for (int p = 0; p < kPuzzlePictures; ++p)
    puzzleButtons[p] = puzzleSelect->require(std::to_string(p));
  puzzleMaking = root_->require("puzzleMaking");
  for (int r = 0; r < kStages; ++r) {
    for (int i = 0; i < kPieces; ++i)
      targets[r][i] = puzzleMaking->require(numbered(kTargetPrefixes[r], i));
  }
  abc = root_->require("abc");
  for (int k = 0; k < kLetters; ++k) letterButtons[k] = abc->require(std::to_string(k + 1));
  imgSelect = root_->require("imgSelect");
  for (int j = 0; j < kQuizPictures; ++j) {
    pictureButtons[j] = imgSelect->require(std::to_string(j + 1));
    // Remembered now, before a quiz changes them. chooseLetter restores entries 1 and up; entry 0
    // is replaced for each letter anyway.
    quizPictures[j] = pictureOf(pictureButtons[j]);
  }
  quizLetter = imgSelect->require("letter");
  wrongMark = imgSelect->require("cross");
  rightMark = imgSelect->require("tick");
  quizClose = imgSelect->require("crossBtn");
  coloring = root_->require("coloring");
  for (int k = 0; k < kTools; ++k) {
    toolButtons[k] = coloring->require(numbered("btn", k));
    toolIcons[k] = toolButtons[k]->require(numbered("item", k));
  }
  coloringClose = coloring->require("cross");
  colorLayer = coloring->require("color");
  sketch = coloring->require("sketch");
  deco = coloring->require("deco");
  sticker = coloring->require("sticker");
  placedColor = coloring->require("placedColor");
  placedDeco = coloring->require("placedDeco");
  placedSticker = coloring->require("placedSticlker");
  brush = coloring->require("brush");
}

// The fan, the two babies and the puzzle box start looping at once. The other timelines are only
// stored here and are started by the step that needs them; the abc box, for one, stays still until
// abcBoxCalls.
void GamePlayScenePlayTime::runTimelines() {
  playTimeline(runSceneTimeline(fan, "fan.csb"), "fan", true);
  handTimeline = runSceneTimeline(hand, "hand.csb");
  playTimeline(runSceneTimeline(babies[0], "festivalBaby3.csb"), "expression", true);
  playTimeline(runSceneTimeline(babies[1], "festivalBaby4.csb"), "expression2", true);
  puzzleBoxTimeline = runSceneTimeline(puzzleBox, "puzzleBox.csb");
  playTimeline(puzzleBoxTimeline, "boxAnim", true);
  abcBoxTimeline = runSceneTimeline(abcBox, "abcBox.csb");
  puzzleSelectTimeline = runSceneTimeline(puzzleSelect, "puzzleSelect.csb");
  abcTimeline = runSceneTimeline(abc, "abc.csb");
  wrongTimeline = runSceneTimeline(wrongMark, "cross.csb");
  rightTimeline = runSceneTimeline(rightMark, "tick.csb");
  coloringTimeline = runSceneTimeline(coloring, "coloring.csb");
}

// Piece i of every stage waits hidden in the tray, half its size, until its stage comes. The
// pieces are named "piece" + stage (1..3) + "_" + i, so that a script can find them.
void GamePlayScenePlayTime::createPieces() {
  for (int r = 0; r < kStages; ++r) {
    for (int i = 0; i < kPieces; ++i) {
      // Picture 1 is only a placeholder: choosePuzzle gives each piece its part of the chosen
      // picture before showStage makes it visible.
      auto piece = stage::Sprite::create(piecePicture(1, r + 1, i + 1));
      piece->setName(numbered("piece", r + 1) + "_" + std::to_string(i));
      piece->setVisible(false);
      piece->setScale(kPieceScale);
      piece->setPosition(kPieceStarts[i]);
      // The pieces join puzzleMaking, where the targets are looked up too, so dropPiece can use a
      // target's position without converting it.
      pieces[r][i] = puzzleMaking->add(piece, kPieceZ);
    }
  }
}

// Items are numbered row by row: number 3r + s + 1 is row r, slot s; a page shows one row. Only
// rows 0 to 2 are ever paged to, so the pictures numbered 10 to 12 wait hidden.
void GamePlayScenePlayTime::createGridItems() {
  grid().findIn(coloring, "grid");
  grid().fill(coloring, gridFolders(kGridCategories), kGridSlots);
}

// --- the puzzle ----------------------------------------------------------------------------------

void GamePlayScenePlayTime::openPuzzleBox() {
  puzzleBoxReady = false;
  gameStarted = true;
  playEffect("selection.mp3");
  puzzleBoxTimeline->gotoFrameAndPause(0);
  playMain("puzzleSelectComes", "item-dragged.mp3");
  runBeats({{1.0, [this] { puzzleChooserOpens(); }}});
}

void GamePlayScenePlayTime::puzzleChooserOpens() {
  puzzleChoiceReady = true;
  playTimeline(puzzleSelectTimeline, "selecAnim", true);
}

// Every target and piece of the three stages takes its part of picture p.
void GamePlayScenePlayTime::choosePuzzle(int p) {
  puzzleChoiceReady = false;
  puzzleSelectTimeline->gotoFrameAndPause(0);
  playEffect("selection.mp3");
  fireBurst();
  playEffect("expression/marvellous.mp3");
  for (int r = 0; r < kStages; ++r) {
    for (int i = 0; i < kPieces; ++i) {
      const std::string picture = piecePicture(p + 1, r + 1, i + 1);
      setPicture(targets[r][i], picture);
      pieces[r][i]->setPicture(picture);
    }
  }
  runBeats({{0.3, mainPlays("puzzleSelectGoes", "item-dragged.mp3")},
            {1.0, mainPlays("puzzleMakingComes", kPop)},
            {1.0, [this] { showStage(0); }}});
}

// The stage counts from 0. choosePuzzle opens stage 0, and piecePlaced opens each later one when
// the stage before it is complete.
void GamePlayScenePlayTime::showStage(int stage) {
  for (int i = 0; i < kPieces; ++i) {
    pieces[stage][i]->setVisible(true);
    pieceReady[stage][i] = true;
  }
  swayStage(stage);
}

// Called when a stage opens and again after a piece has landed or returned. It covers the whole
// stage, including pieces already shrunk to nothing.
void GamePlayScenePlayTime::swayStage(int stage) {
  for (int i = 0; i < kPieces; ++i) shakeNodeEase(pieces[stage][i], 5, 0, 0.5);
}

// Dropped on its own place: the piece settles there and shrinks away, and the place shows its
// part of the picture.
void GamePlayScenePlayTime::dropPiece(int stage, int piece) {
  pieceReady[stage][piece] = false;
  playEffect("item-Pick.mp3");
  pieces[stage][piece]->runAction(
      beats(stage::actionList(stage::moveTo(0.3, targets[stage][piece]->position()),
                              stage::together(stage::scaleTo(0.3, 0), stage::delayTime(0.3))),
            {{0, [this, stage, piece] { piecePlaced(stage, piece); }}}));
}

void GamePlayScenePlayTime::piecePlaced(int stage, int piece) {
  stopAllEffect();
  playExpressionLine();
  fireBurst();
  targets[stage][piece]->setOpacity(255);
  pieceDone[stage][piece] = true;
  bool complete = true;
  for (int i = 0; i < kPieces; ++i) complete = complete && pieceDone[stage][i];
  if (!complete) {
    pieceDragging[stage] = false;
    swayStage(stage);
    return;
  }
  if (stage + 1 < kStages) {
    showStage(stage + 1);
    return;
  }
  runBeats({{0.5, mainPlays("puzzleMakingGoes", kPop)}, {1.0, [this] { abcBoxCalls(); }}});
}

// Let go of elsewhere: the piece flies back to the tray and waits again.
void GamePlayScenePlayTime::sendPieceHome(int stage, int piece) {
  pieceReady[stage][piece] = false;
  glideHome(pieces[stage][piece], kPieceStarts[piece], 0.3, [this, stage, piece] {
    pieceDragging[stage] = false;
    pieceReady[stage][piece] = true;
    swayStage(stage);
  });
}

void GamePlayScenePlayTime::abcBoxCalls() {
  playTimeline(abcBoxTimeline, "boxAnim", true);
  abcBoxReady = true;
}

// --- the alphabet quiz ---------------------------------------------------------------------------

void GamePlayScenePlayTime::openAbcBox() {
  abcBoxReady = false;
  playEffect("selection.mp3");
  abcBoxTimeline->gotoFrameAndPause(0);
  playMain("abcComes", kPop);
  runBeats({{1.0, [this] { lettersOpen(); }}});
}

void GamePlayScenePlayTime::lettersOpen() {
  letterReady = true;
  playTimeline(abcTimeline, "indi", true);
}

// Picture 0 becomes the letter's picture. Pictures 1..8 show the pictures of the letters B to I
// in the scene file, so the one of the chosen letter, if it is among them, shows the zebra of the
// Z instead; they are put back first, so that an earlier quiz's zebra does not stay next to the
// right picture of the Z. The quiz panel's "letter" shows the letter asked for: the pictures
// carry only their words, and the alphabet board has gone by the time the quiz comes in.
void GamePlayScenePlayTime::chooseLetter(int k) {
  letterReady = false;
  abcTimeline->gotoFrameAndPause(0);
  chosenLetter = k;
  playEffect("selection.mp3");
  fireBurst();
  for (int j = 1; j < kQuizPictures; ++j) setPicture(pictureButtons[j], quizPictures[j]);
  setPicture(pictureButtons[0], "playTime/Abc/2/" + std::to_string(k + 1) + ".png");
  setPicture(sketch, "playTime/Abc/3/ClipArt/" + std::to_string(k + 1) + ".png");
  setPicture(quizLetter, "playTime/Abc/1/" + std::to_string(k + 1) + ".png");
  if (k >= 1 && k <= 8) setPicture(pictureButtons[k], "playTime/Abc/2/26.png");
  runBeats({{0.3, mainPlays("abcGoes", "item-dragged.mp3")},
            {1.0, mainPlays("imgSelectComes", kPop)},
            {1.0, arm(pictureReady)}});
}

void GamePlayScenePlayTime::choosePicture(int j) {
  playEffect("selection.mp3");
  pictureReady = false;
  if (j == 0) {
    playEffect("5th scene/" + std::to_string(chosenLetter + 1) + ".mp3");
    playTimeline(rightTimeline, "anim1", false);
    runBeats({{3.3, [this] { rightPictureShown(); }}});
    return;
  }
  playTimeline(wrongTimeline, "anim1", true);
  wrongMark->setPosition(kWrongMarkAt[static_cast<size_t>(j)]);
  imgSelect->runAction(beats({{1.0, [this] { wrongPictureShown(); }}}));
}

void GamePlayScenePlayTime::rightPictureShown() {
  rightTimeline->gotoFrameAndPause(0);
  scaleUpDown(quizClose, 0.3f, 1.1f, 1.0f);
  closeReady = true;
}

void GamePlayScenePlayTime::wrongPictureShown() {
  pictureReady = true;
  wrongTimeline->gotoFrameAndPause(0);
}

void GamePlayScenePlayTime::closeQuiz() {
  closeReady = false;
  playEffect("selection.mp3");
  quizClose->stopAllActions();
  quizClose->setScale(1);
  playMain("imgSelectGoes", kPop);
  runBeats({{1.2, [this] { colouringComes(); }}, {1.0, [this] { armColour(); }}});
}

void GamePlayScenePlayTime::colouringComes() {
  playMain("coloringComes", kPop);
  setGridList(0);
}

void GamePlayScenePlayTime::armColour() {
  playTimeline(coloringTimeline, "anim1", true);
  // Only the colour tool is armed. The others follow in turn: brushing the colour in arms tool 1,
  // and a placed decoration arms tool 2.
  toolReady[0] = true;
}

// --- colouring -----------------------------------------------------------------------------------

void GamePlayScenePlayTime::openGrid(int tool) {
  // A tool is used once per round: nothing in the later steps of the round arms it again.
  toolReady[tool] = false;
  playEffect("selection.mp3");
  coloringTimeline->gotoFrameAndPause(kToolRestFrames[static_cast<size_t>(tool)]);
  // The list is set before the grid opens, so the grid comes up with this tool's items.
  setGridList(tool);
  gridFun();
}

// The picked picture flies from the grid onto the board.
void GamePlayScenePlayTime::pickGridItem(int category, int number) {
  const GridCategory& c = kGridCategories[static_cast<size_t>(category)];
  gridFunOut();
  fireBurst();
  stage::Node* flying = this->*c.flying;
  setPicture(flying, numbered(c.appliedFolder, number) + ".png");
  flying->setVisible(true);
  playEffect("completion.mp3");
  flying->runAction(beats(stage::moveTo(0.4, (this->*c.target)->position()),
                          {{0, [this, &c, flying, number, category] {
                              flying->setVisible(false);
                              flying->setPosition(kParked);
                              setPicture(this->*c.target,
                                         numbered(c.appliedFolder, number) + ".png");
                              gridItemArrives(category);
                            }}}));
}

// A colour waits to be brushed in (the layer keeps its opacity); a decoration or a sticker shows.
void GamePlayScenePlayTime::gridItemArrives(int category) {
  if (category == 0) {
    playExpressionLine();
    playTimeline(coloringTimeline, "anim1", true);
    brushReady = true;
    return;
  }
  (category == 1 ? deco : sticker)->setVisible(true);
  playExpressionLine();
  if (category == 1) {
    playTimeline(coloringTimeline, "anim2", true);
    toolReady[2] = true;
    return;
  }
  coloring->runAction(beats({{1.0, [this] { armColouringClose(); }}}));
}

void GamePlayScenePlayTime::takeBrush() {
  // The brush stands in for the first tool's icon while it is held; brushHome swaps them back.
  brushInUse = true;
  toolIcons[0]->setVisible(false);
  brush->setVisible(true);
  playTimeline(handTimeline, "handAnim", true);
  coloringTimeline->gotoFrameAndPause(kToolRestFrames[0]);
  playEffect("selection.mp3");
}

void GamePlayScenePlayTime::brushDone() {
  // The opacity and colourLevel are set together so that they agree at full colour.
  colorLayer->setOpacity(255);
  colourLevel = 255;
  brushInUse = false;
  // Cleared here, and in brushReleased too, so the brush cannot be taken while it is flying home.
  brushReady = false;
  playEffect("expression/amazing.mp3");
  fireBurst();
  brushHome(true);
}

// Let go of early: the colour keeps what was brushed in so far, and the brush waits again.
void GamePlayScenePlayTime::brushReleased() {
  brushInUse = false;
  brushReady = false;
  handTimeline->gotoFrameAndPause(0);
  brushHome(false);
}

void GamePlayScenePlayTime::brushHome(bool done) {
  glideHome(brush, kBrushHome, 0.4, [this, done] {
    brush->setVisible(false);
    toolIcons[0]->setVisible(true);
    if (done) {
      playTimeline(coloringTimeline, "anim2", true);
      toolReady[1] = true;
    } else {
      brushReady = true;
      playTimeline(coloringTimeline, "anim1", true);
    }
  });
}

void GamePlayScenePlayTime::armColouringClose() {
  colouringCloseReady = true;
  scaleUpDown(coloringClose, 0.3f, 1.1f, 1.0f);
}

void GamePlayScenePlayTime::closeColouring() {
  colouringCloseReady = false;
  coloringClose->stopAllActions();
  coloringClose->setScale(1);
  playEffect("selection.mp3");
  playMain("coloringGoes", kPop);
  runBeats({{1.0, [this] { resetScene(); }}});
}

// Back to the start of the loop: the puzzle box calls again, the puzzle is taken apart and the
// board is cleaned. The alphabet box waits until the next puzzle is done.
void GamePlayScenePlayTime::resetScene() {
  playTimeline(puzzleBoxTimeline, "boxAnim", true);
  puzzleBoxReady = true;
  for (int r = 0; r < kStages; ++r) {
    for (int i = 0; i < kPieces; ++i) {
      targets[r][i]->setOpacity(0);
      stage::Sprite* piece = pieces[r][i];
      // An action still running, such as the sway, would go on changing the piece after the values
      // below are set.
      piece->stopAllActions();
      piece->setOpacity(255);
      piece->setVisible(false);
      // dropPiece shrank the piece to 0; without this it would be invisible in the next round even
      // when shown.
      piece->setScale(kPieceScale);
      piece->setPosition(kPieceStarts[i]);
      pieceReady[r][i] = false;
      // If these stayed true, the first piece placed in the next round would already complete its
      // stage.
      pieceDone[r][i] = false;
    }
    draggedPiece[r] = 0;
    // The last piece of a stage leaves this flag uncleared in piecePlaced, so it is cleared here
    // before the stage is played again.
    pieceDragging[r] = false;
  }
  colorLayer->setOpacity(0);
  colourLevel = 0;
  deco->setVisible(false);
  sticker->setVisible(false);
  // The three flying pictures were left at kParked after landing; they go back so that the next
  // picks start from the right places.
  placedColor->setPosition(kPlacedColorStart);
  placedDeco->setPosition(kPlacedDecoStart);
  placedSticker->setPosition(kPlacedStickerStart);
}
