// GamePlayScenePlayTime: play time, activity 5. A play room with three games that follow each
// other in a loop until the player leaves by home or next (there is no level end):
//   puzzle box -> picture choice -> three stages of four pieces dragged onto their places
//   -> alphabet box -> letter -> the letter's picture found among nine (its name is spoken)
//   -> quiz close -> colour picked and brushed into the letter's line drawing -> decoration
//   -> sticker -> board close -> reset -> puzzle box again.
//
// Built on ActivityFrame: the frame does the listeners, the top bar (a column on the left), the
// gate, leaving by home and next and the paged grid; this class loads "playTime.csb", runs the
// chains between the steps (play_time.cpp) and handles the touches (play_time_touch.cpp).
//
// Progress is a set of ready flags, each set by the chain of the step before and cleared by the
// touch that starts its own step.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "scenes/activities/play_time/play_time_layout.h"
#include "shared/activity_frame.h"
#include "stage/action.h"
#include "stage/node.h"

namespace stage {
class Sprite;
}  // namespace stage

class GamePlayScenePlayTime : public ActivityFrame {
 public:
  static constexpr int kStages = play_time::kStages;
  static constexpr int kPieces = play_time::kPieces;
  static constexpr int kTools = play_time::kTools;

  std::string typeName() const override { return "GamePlayScenePlayTime"; }
  uint32_t activityNumber() const override { return 5; }

  // The grid's content (0 colours, 1 decorations, 2 stickers) is the frame's grid list; its page
  // is the frame's gridPage().
  int gridCategory() const { return gridList(); }

  // --- state, read by the tests --------------------------------------------------------------
  bool isPuzzleBoxReady() const { return puzzleBoxReady; }
  bool isAbcBoxReady() const { return abcBoxReady; }
  bool isPieceReady(int stage, int piece) const { return pieceReady[stage][piece]; }
  bool isPieceDone(int stage, int piece) const { return pieceDone[stage][piece]; }
  int letter() const { return chosenLetter; }
  int colourCount() const { return colourLevel; }

 protected:
  bool buildContent() override;
  stage::Timeline* mainTimeline() const override;
  TopBarLayout topBarLayout() const override { return TopBarLayout::PlayTime; }
  bool activityTouchBegan(stage::Vec2 point, const stage::Touch& touch) override;
  void activityTouchMoved(stage::Vec2 point, const stage::Touch& touch) override;
  void activityTouchEnded(stage::Vec2 point, const stage::Touch& touch) override;

 private:
  // A grid content: the small pictures of the grid, the large ones that fly onto the board, the
  // picture that flies and the board's node that keeps it.
  struct GridCategory {
    const char* gridFolder;
    const char* appliedFolder;
    stage::Node* GamePlayScenePlayTime::*flying;
    stage::Node* GamePlayScenePlayTime::*target;
  };
  static const std::array<GridCategory, kTools> kGridCategories;

  // --- building (play_time.cpp) ------------------------------------------------------------------
  void findNodes();
  void runTimelines();
  void createPieces();
  void createGridItems();

  // --- the puzzle (play_time.cpp) ----------------------------------------------------------------
  void openPuzzleBox();
  void puzzleChooserOpens();
  void choosePuzzle(int p);
  void showStage(int stage);  // the pieces of `stage` come out, ready, and sway
  void swayStage(int stage);
  void dropPiece(int stage, int piece);
  void piecePlaced(int stage, int piece);
  void sendPieceHome(int stage, int piece);
  void abcBoxCalls();

  // --- the alphabet quiz (play_time.cpp) ---------------------------------------------------------
  void openAbcBox();
  void lettersOpen();
  void chooseLetter(int k);
  void choosePicture(int j);
  void rightPictureShown();
  void wrongPictureShown();
  void closeQuiz();
  void colouringComes();
  void armColour();

  // --- colouring (play_time.cpp) -----------------------------------------------------------------
  void openGrid(int tool);
  void pickGridItem(int category, int number);
  void gridItemArrives(int category);
  void takeBrush();
  void brushDone();
  void brushReleased();
  void brushHome(bool done);
  void armColouringClose();
  void closeColouring();
  void resetScene();

  // --- touches (play_time_touch.cpp) -------------------------------------------------------------
  bool pickPiece(stage::Vec2 point);
  bool touchGrid(stage::Vec2 point);  // false when an arrow took the touch
  void moveBrush(stage::Vec2 point);

  // --- state ---------------------------------------------------------------------------------
  bool puzzleBoxReady = true;
  bool puzzleChoiceReady = false;
  bool pieceReady[kStages][kPieces] = {};
  bool pieceDone[kStages][kPieces] = {};
  bool pieceDragging[kStages] = {};
  int draggedPiece[kStages] = {};
  bool abcBoxReady = false;
  bool letterReady = false;
  bool pictureReady = false;
  bool closeReady = false;
  int chosenLetter = 0;
  bool toolReady[kTools] = {};
  bool brushReady = false;
  bool brushInUse = false;
  bool rubbing = false;
  int colourLevel = 0;
  bool colouringCloseReady = false;
  // Set by the first game's step: the room's idle loop must not take the main timeline over
  // from a panel that is already on its way.
  bool gameStarted = false;

  // --- nodes ---------------------------------------------------------------------------------
  stage::Node* fan = nullptr;
  stage::Node* hand = nullptr;
  stage::Timeline* handTimeline = nullptr;
  std::array<stage::Node*, 2> babies{};
  stage::Node* puzzleBox = nullptr;
  stage::Timeline* puzzleBoxTimeline = nullptr;
  stage::Node* abcBox = nullptr;
  stage::Timeline* abcBoxTimeline = nullptr;
  stage::Node* puzzleSelect = nullptr;
  stage::Timeline* puzzleSelectTimeline = nullptr;
  std::array<stage::Node*, play_time::kPuzzlePictures> puzzleButtons{};
  stage::Node* puzzleMaking = nullptr;
  stage::Node* targets[kStages][kPieces] = {};
  stage::Sprite* pieces[kStages][kPieces] = {};
  stage::Node* abc = nullptr;
  stage::Timeline* abcTimeline = nullptr;
  std::array<stage::Node*, play_time::kLetters> letterButtons{};
  stage::Node* imgSelect = nullptr;
  std::array<stage::Node*, play_time::kQuizPictures> pictureButtons{};
  // What picture buttons 1..8 show in the scene file, put back before each quiz.
  std::array<std::string, play_time::kQuizPictures> quizPictures{};
  stage::Node* quizLetter = nullptr;
  stage::Node* wrongMark = nullptr;
  stage::Timeline* wrongTimeline = nullptr;
  stage::Node* rightMark = nullptr;
  stage::Timeline* rightTimeline = nullptr;
  stage::Node* quizClose = nullptr;
  stage::Node* coloring = nullptr;
  stage::Timeline* coloringTimeline = nullptr;
  std::array<stage::Node*, kTools> toolButtons{};
  std::array<stage::Node*, kTools> toolIcons{};
  stage::Node* coloringClose = nullptr;
  stage::Node* colorLayer = nullptr;
  stage::Node* sketch = nullptr;
  stage::Node* deco = nullptr;
  stage::Node* sticker = nullptr;
  stage::Node* placedColor = nullptr;
  stage::Node* placedDeco = nullptr;
  stage::Node* placedSticker = nullptr;  // "placedSticlker"
  stage::Node* brush = nullptr;
};
