// GamePlaySceneRoomCleaning: room cleaning, activity 2. The player tidies the babies' room in
// one guided chain: seven toys into the toy box and six bits of rubbish into the dustbin (in any
// order), the broom over the dust and then over the water, the bed made in three taps, its new
// cover chosen from a grid and brushed in, a sticker on it, and the room decorated from a second
// grid with six categories. When every category has had a pick the mother comes in, speaks, and
// the level-end overlay opens.
//
// Built on ActivityFrame: the frame does the listeners, the top bar, the gate, leaving by home and
// next, the level-end hand-over and the two paged grids; this class loads "roomCleaning.csb",
// runs the chains that link the tasks (room_cleaning.cpp for the items and the broom,
// room_cleaning_bed.cpp for the bed and the decoration) and handles the touches
// (room_cleaning_touch.cpp).
//
// Progress is a set of ready flags, each set by the chain of the task before:
//   items (until all 13 are done) -> dustPhase -> waterPhase -> bedPartReady 0, 1, 2
//   -> colourButtonReady -> brushPhase -> stickerButtonReady -> the bed-goes chain
//   -> decorButtonReady (until all six categories are done) -> the end chain and the overlay.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/activity_frame.h"
#include "stage/action.h"
#include "stage/node.h"

class GamePlaySceneRoomCleaning : public ActivityFrame {
 public:
  static constexpr int kBoxItems = 7;
  static constexpr int kBinItems = 6;
  static constexpr int kBedParts = 3;
  static constexpr int kBedButtons = 5;  // the three parts, the colour and the sticker
  static constexpr int kDecorCategories = 6;
  // Rubbing thresholds: the dust and the water are gone once rubLevel is below 100 (156 counted
  // moves from 255); the new cover is in once bedColourLevel is above 180 (181 counted moves).
  static constexpr int32_t kSweptBelow = 100;
  static constexpr int32_t kBrushedAbove = 180;

  std::string typeName() const override { return "GamePlaySceneRoomCleaning"; }
  uint32_t activityNumber() const override { return 2; }

  // First grid: 0 colours, 1 stickers; second grid: 0 wall, 1 floor, 2 toys, 3 lamp, 4 vase,
  // 5 frame. It is the frame's grid list, and the page is the frame's gridPage(): one value
  // shared by both grids and every category.
  int gridCategory() const { return gridList(); }

  // Read-only views of the progress, for tests.
  bool isBusy() const { return busy; }
  bool isTouchBlocked() const { return touchBlocked; }

 protected:
  bool buildContent() override;
  bool activityBlocksTouch() const override { return touchBlocked; }
  bool activityTouchBegan(stage::Vec2 point, const stage::Touch& touch) override;
  void activityTouchMoved(stage::Vec2 point, const stage::Touch& touch) override;
  void activityTouchEnded(stage::Vec2 point, const stage::Touch& touch) override;

 private:
  // Which patch the broom is sweeping.
  enum class Patch { Dust, Water };

  // A category of the second grid: where its pictures are and what a pick changes.
  struct DecorCategory {
    const char* gridFolder;     // the grid's pictures, numbered 1 to 12
    const char* appliedFolder;  // the pictures put in the room, numbered the same
    const char* voice;
    bool completionSound;  // "completion.mp3" after the voice
  };
  static const std::array<DecorCategory, kDecorCategories> kDecorTable;

  // The toy box or the dustbin.
  struct Container {
    stage::Timeline* GamePlaySceneRoomCleaning::*timeline;
    int landFrame;      // the timeline waits here while an item falls in
    stage::Vec2 into;   // a dropped item slides here first
    const char* falls;  // followed by the item's number: its fall into the container
    const char* sound;
  };
  static const Container kBox;
  static const Container kBin;

  // --- building (room_cleaning.cpp) --------------------------------------------------------------
  void findNodes();
  void runTimelines();
  void createGridItems();  // room_cleaning_bed.cpp

  // --- the items into the box and the dustbin (room_cleaning.cpp) --------------------------------
  void pickBoxItem(int i);
  void pickBinItem(int j);
  void boxItemLands(int i);
  void binItemLands(int j);
  void itemLands(const Container& c, stage::Node* item, int n, Cue counted);
  void boxItemFlysHome(int i);
  void binItemFlysHome(int j);
  void checkItemsDone(bool lastWasBinItem);
  static stage::FiniteActionPtr leaves(stage::Vec2 by);
  // --- the broom over the dust, then the water ---------------------------------------------------
  void pickBroom(Patch patch);
  // One move of the broom with the finger; true when this move swept the patch clean.
  bool sweep(Patch patch, stage::Vec2 point);
  void dustSwept();
  void waterSwept();
  void releaseBroom(Patch patch);

  // --- the bed parts (room_cleaning_bed.cpp) -----------------------------------------------------
  void makeBedPart(int p);
  void bedPartMade(int p);
  // --- the new cover: colour and brush -----------------------------------------------------------
  void openColourGrid();
  void applyColour(int n);
  void takeBrush();
  // One move of the brush with the finger; true when the new cover is in.
  bool brush(stage::Vec2 point);
  void brushDone();
  void releaseBrush();
  // --- the sticker, then the bed goes and the decoration comes -----------------------------------
  void openStickerGrid();
  void applySticker(int n);
  // --- the room's decoration and the end ---------------------------------------------------------
  void openDecorGrid(int category);
  void applyDecoration(int category, int n);
  // The toys, the lamp, the vase and the frame fly from the grid before they take their place.
  stage::Node* flyerOf(int category) const;
  void decorationLands(int category, const std::string& picture);
  void decorationApplied(int category);
  void startEndChain();
  // A visible grid picture took the touch.
  void touchGridPictures(stage::Vec2 point);

  // --- state (all set when the scene is built) ---------------------------------------------------
  std::array<bool, kBoxItems> boxItemReady{};
  std::array<bool, kBinItems> binItemReady{};
  std::array<bool, kBoxItems> boxItemDone{};
  std::array<bool, kBinItems> binItemDone{};
  std::array<stage::Vec2, kBoxItems> boxItemHome{};
  std::array<stage::Vec2, kBinItems> binItemHome{};
  int draggedBoxItem = 0;
  int draggedBinItem = 0;
  bool busy = false;          // a box item, the broom, the brush or a bed part is in use
  bool touchBlocked = false;  // every new touch is refused (while a bin item is dragged)
  bool dustPhase = false;
  bool waterPhase = false;
  bool rubbing = false;  // the looping rub sound is playing
  int32_t rubLevel = 255;
  int bedPartIndex = 0;
  std::array<bool, kBedParts> bedPartReady{};
  bool colourButtonReady = false;
  bool stickerButtonReady = false;
  bool brushPhase = false;
  int32_t bedColourLevel = 0;
  int32_t bedPartsLevel = 255;
  std::array<bool, kDecorCategories> decorButtonReady{};
  std::array<bool, kDecorCategories> decorDone{};

  // --- nodes -------------------------------------------------------------------------------------
  stage::Node* itemArea = nullptr;
  stage::Timeline* itemAreaTimeline = nullptr;
  stage::Node* itemBox = nullptr;
  stage::Timeline* itemBoxTimeline = nullptr;
  stage::Node* dustBin = nullptr;
  stage::Timeline* dustBinTimeline = nullptr;
  std::array<stage::Node*, kBoxItems> boxItems{};
  std::array<stage::Node*, kBoxItems> placedItems{};
  std::array<stage::Node*, kBinItems> binItems{};
  stage::Node* mother = nullptr;
  stage::Timeline* motherTimeline = nullptr;
  stage::Node* broom = nullptr;
  stage::ParticleEmitter* broomSparkle = nullptr;
  stage::Node* dust = nullptr;
  stage::Node* water = nullptr;
  stage::Node* handHint = nullptr;
  stage::Timeline* handTimeline = nullptr;
  stage::Node* bedArea = nullptr;
  stage::Timeline* bedTimeline = nullptr;
  std::array<stage::Node*, kBedButtons> bedButtons{};
  stage::Node* oldBedPart1 = nullptr;
  stage::Node* oldBedPart2 = nullptr;
  stage::Node* seat = nullptr;
  stage::Node* brushTool = nullptr;
  stage::Node* colouredCover = nullptr;
  stage::Node* sticker = nullptr;
  std::array<stage::Node*, 2> babies{};
  std::array<stage::Timeline*, 2> babyTimelines{};
  stage::Node* decorArea = nullptr;
  stage::Timeline* decorTimeline = nullptr;
  std::array<stage::Node*, kDecorCategories> decorButtons{};
  stage::Node* wall = nullptr;
  stage::Node* floor = nullptr;
  stage::Node* lamp = nullptr;
  stage::Node* lampPart = nullptr;
  stage::Node* toy0 = nullptr;
  stage::Node* toy1 = nullptr;
  stage::Node* vase1 = nullptr;
  stage::Node* vase1_0 = nullptr;
  stage::Node* wFrame = nullptr;
  stage::Node* placedToy = nullptr;
  stage::Node* placedVase = nullptr;
  stage::Node* placedLamp = nullptr;
  stage::Node* placedFrame = nullptr;
};
