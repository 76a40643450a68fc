// GamePlaySceneFestival: the festival, activity 3. The player puts up the decorations and then
// dresses four babies for the festival:
//   1. six sticks arrive one at a time and are dragged onto their outlines;
//   2. five folded cloths are dragged, one at a time, onto theirs;
//   3. seven flags wait in a flag grid and are dragged, in any order, onto the line, where each
//      turns into a coloured flag;
//   4. the babies come forward one after another; for each the player opens a category (clothes,
//      glasses, stick, cap), picks an item from the paged grid and the item flies onto the baby.
//      A baby with one item of every category makes room for the next; after the fourth the
//      level-end overlay opens.
//
// Built on ActivityFrame: the frame does the listeners, the top bar, the gate, leaving by home and
// next, the level-end hand-over and the paged grid; this class loads "festival.csb" and runs the
// chains that link the tasks (festival.cpp), handles the drags of the first three tasks
// (festival_touch.cpp) and the dress-up (festival_dressup.cpp).
//
// One timeline runs on the whole of "festival.csb" and shows every track whenever it changes
// frame, so the file animates nothing this class sets: it moves the mother, the babies and the
// panels, brings the sticks, folded cloths and grid flags in by scale and rotation only (never by
// position, opacity or visibility) and leaves the outlines and finished pieces alone. The frames
// the class pauses it on (a picked stick's, a picked flag's) show the pieces at rest, and "ani0",
// which takes the timeline over 1 s after the entry while the mother speaks, holds her and her
// popup in place.
//
// Progress is a set of ready flags, each set by the chain of the step before and cleared by the
// touch that takes the piece: stickReady[0..5] in turn -> foldReady[0..4] in turn -> all of
// flagReady -> categoryReady (per baby) -> the level end.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "scenes/activities/festival/festival_layout.h"
#include "shared/activity_frame.h"
#include "stage/action.h"
#include "stage/node.h"

class GamePlaySceneFestival : public ActivityFrame {
 public:
  std::string typeName() const override { return "GamePlaySceneFestival"; }
  uint32_t activityNumber() const override { return 3; }

  // The grid's category is the frame's grid list; its page is the frame's gridPage(). Neither is
  // reset by the scene: a new baby's grid opens on the page the last one left.
  int gridCategory() const { return gridList(); }

 protected:
  bool buildContent() override;
  void startIntroduction() override;
  std::vector<std::string> burstEmitterFiles() const override;
  EmitterPlaces emitterPlaces() const override { return EmitterPlaces::Centred; }
  bool prefersVideoAdOnEntry() const override { return true; }
  bool storesHandPointerOnNext() const override { return false; }
  bool activityTouchBegan(stage::Vec2 point, const stage::Touch& touch) override;
  void activityTouchMoved(stage::Vec2 point, const stage::Touch& touch) override;
  void activityTouchEnded(stage::Vec2 point, const stage::Touch& touch) override;

 private:
  // A dress-up category: its grid and skin pictures, the node that carries a picked item to the
  // baby and where that node flies to and waits.
  struct Category {
    const char* gridFolder;  // the grid's pictures, numbered 1 to 12
    const char* skinFolder;  // the pictures put on the baby, numbered the same
    const char* skinPath;    // the skin, found along the bones below a baby
    stage::Node* GamePlaySceneFestival::*flying;
    stage::Vec2 flyTarget;
    stage::Vec2 rest;
  };
  static const std::array<Category, festival::kCategories> kCategoryTable;

  // --- building (festival.cpp, festival_dressup.cpp) --------------------------------------------
  void findNodes();
  void runTimelines();
  void createGridItems();

  // --- chains (festival.cpp): the steps, in the order they come ---------------------------------
  Cue stickComes(int i);
  void stickWaits(int i);
  void stickPlaced(int i);
  void foldWaits(int j);
  void foldPlaced(int j);
  void flagsWait();
  void flagLands(int k);
  void checkFlags();
  void dressUpStarts();
  void nextBabyComes();
  void buttonsWait();
  void babiesComeBack();

  // --- touches (festival_touch.cpp) -------------------------------------------------------------
  void pickStick();
  void pickFold();
  void pickFlag(int k);
  void dragStick(stage::Vec2 point);
  void dragFold(stage::Vec2 point);
  void dragFlag(stage::Vec2 point);
  void sendStickHome();
  void sendFoldHome();
  void sendFlagHome();

  // --- dress-up (festival_dressup.cpp) ----------------------------------------------------------
  bool touchDressUp(stage::Vec2 point);  // false when an arrow took the touch
  void pickItem(int category, int number);
  void dressItemApplied(int category, int number);

  // --- small helpers ----------------------------------------------------------------------------
  // The frame's hits() tests a box in its parent's space: every parent of the nodes the festival
  // tests sits at the layer's origin whenever it tests them.
  void playNumberedExpression(int n);

  // --- state -------------------------------------------------------------------------------------
  int32_t stickIndex = 0;  // the stick offered now
  int32_t foldIndex = 0;   // the folded cloth offered now
  int32_t flagIndex = 0;   // the flag being dragged
  int32_t babyIndex = 0;   // the baby being dressed
  // A piece of the first three tasks is held, or a flag is on its way home.
  bool isDragging = false;
  std::array<bool, festival::kSticks> stickReady{};
  std::array<bool, festival::kFolds> foldReady{};
  std::array<bool, festival::kFlags> flagReady{};
  std::array<bool, festival::kFlags> flagDone{};
  // Set by the first check that finds every flag placed, so the closing chain runs once even
  // when two flags land within a step of each other.
  bool flagsFinished = false;
  std::array<bool, festival::kCategories> categoryReady{};
  std::array<std::array<bool, festival::kCategories>, festival::kBabies> dressDone{};
  bool dressBusy = false;  // a picked item is in flight

  stage::Node* mother = nullptr;
  stage::Timeline* motherTimeline = nullptr;
  std::array<stage::Node*, festival::kSticks> sticks{};
  std::array<stage::Node*, festival::kSticks> parts{};
  std::array<stage::Node*, festival::kFolds> foldCloths{};
  std::array<stage::Node*, festival::kFolds + 1> cloths{};  // cloth 5 only decorates
  stage::Node* ribbon = nullptr;
  std::array<stage::Node*, festival::kFlags> gridFlags{};
  std::array<stage::Node*, festival::kFlags> flags{};
  std::array<stage::Node*, festival::kFlags> coloredFlags{};
  stage::Node* dressUp = nullptr;
  stage::Timeline* dressUpTimeline = nullptr;
  std::array<stage::Node*, festival::kCategories> categoryButtons{};
  std::array<stage::Node*, festival::kBabies> babies{};
  std::array<stage::Timeline*, festival::kBabies> babyTimelines{};
  // skins[baby][category]
  std::array<std::array<stage::Node*, festival::kCategories>, festival::kBabies> skins{};
  stage::Node* dCloth = nullptr;
  stage::Node* dGlasses = nullptr;
  stage::Node* dStick = nullptr;
  stage::Node* dCap = nullptr;
};
