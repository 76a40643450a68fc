// GamePlaySceneSpa: the spa, activity 1. Four babies are bathed one after the other in a tub.
// Each goes through the same eight tasks: diaper off, tissue, soap, sponge, shower, towel, powder,
// and a new diaper that the player colours and decorates in a panel. The tool needed next blinks,
// the hand hint shows where to rub, and after the fourth baby the level-end overlay opens.
//
// Built on ActivityFrame: the frame does the listeners, the top bar, the gate, leaving by home and
// next, the level-end hand-over and the paged grid; this class loads "spa.csb", runs the chains
// that link the tasks (spa.cpp), handles the touches (spa_touch.cpp) and the decoration panel
// (spa_decoration.cpp).
//
// Progress is a set of ready flags, each set by the chain of the task before and cleared by the
// touch that starts or finishes its own task:
//   kid button -> diaperRemovalReady -> tissueActive -> soapActive -> spongeActive -> showerActive
//   -> towelActive -> powderActive -> diaperButtonActive -> decoration panel -> next kid button
//   (or the level end after the fourth baby).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "scenes/activities/spa/spa_rub.h"
#include "shared/activity_frame.h"
#include "stage/action.h"
#include "stage/node.h"

class GamePlaySceneSpa : public ActivityFrame {
 public:
  static constexpr int kBabies = 4;
  static constexpr int kCategories = 3;  // diaper colour, decoration, sticker

  std::string typeName() const override { return "GamePlaySceneSpa"; }
  uint32_t activityNumber() const override { return 1; }

  // The decoration grid's category is the frame's grid list; its page is the frame's gridPage().
  int gridCategory() const { return gridList(); }

  // Where the grid's three slots are, in the panel's space.
  static constexpr std::array<stage::Vec2, 3> gridSlots = {
      {{377.74f, 63.72f}, {494.92f, 63.72f}, {624.97f, 63.72f}}};

 protected:
  bool buildContent() override;
  void startIntroduction() override;
  std::vector<std::string> burstEmitterFiles() const override { return spaBurstFiles(); }
  EmitterPlaces emitterPlaces() const override { return EmitterPlaces::AsInTheSpa; }
  bool activityTouchBegan(stage::Vec2 point, const stage::Touch& touch) override;
  void activityTouchMoved(stage::Vec2 point, const stage::Touch& touch) override;
  void activityTouchEnded(stage::Vec2 point, const stage::Touch& touch) override;

 private:
  // A tool that follows the finger and, when let go before its task is done, flies home and
  // waits again.
  struct DraggedTool {
    bool GamePlaySceneSpa::*active;          // its task's ready flag
    stage::Node* GamePlaySceneSpa::*button;  // what the player touches to pick it up
    stage::Node* GamePlaySceneSpa::*tool;    // what follows the finger (the button itself, or
                                             // the shower head / towel that stands in for it)
    stage::Vec2 home;
    const char* blinks;  // the tools panel's blinking on its return; null for the tissue
  };
  static const std::array<DraggedTool, 5> kDraggedTools;  // tissue, then the tools panel's four

  // A column of the decoration panel.
  struct Category {
    const char* gridFolder;   // the small pictures of the grid, numbered 1 to 12
    const char* largeFolder;  // the large pictures put on the diapers, numbered the same
    stage::Node* GamePlaySceneSpa::*panelPiece;
    std::array<stage::Node*, kBabies> GamePlaySceneSpa::*babyPart;
  };
  static const std::array<Category, kCategories> kCategoryTable;

  // --- building (spa.cpp) ------------------------------------------------------------------------
  void findNodes();
  void runTimelines();
  void createGridItems();  // spa_decoration.cpp

  // --- chains (spa.cpp): the steps, in the order they come --------------------------------------
  void motherIntroduces();
  void firstKidBlinks();
  void bringBabyIn(int i);
  void previousBabyGoes();
  void babyArrives();
  void babySettles();
  void babyCries();
  void armDiaperRemoval();
  void openTubFront();
  void closeTubFront();
  void takeDiaperOff();
  void tissueDone();
  void armSoap();
  void pourSoap();
  void armSponge();
  void spongeDone();
  void armShower();
  void showerDone();
  void armTowel();
  void towelDone();
  void powderComes();
  void armPowder();
  void applyPowder();
  void babyLaughs();
  void armDiaperButton();
  void nextBaby(int lastCategory);
  void levelEnd(int lastCategory);

  // --- touches (spa_touch.cpp) -------------------------------------------------------------------
  void pickUp(const DraggedTool& t);
  void sendHome(const DraggedTool& t);
  void waitAgain(const DraggedTool& t);
  void moveTissue(stage::Vec2 point);
  void moveSoap(stage::Vec2 point);
  void moveSponge(stage::Vec2 point);
  void moveShower(stage::Vec2 point);
  void moveTowel(stage::Vec2 point);
  // One counted move of `tool` over the tub: hint paused, rub sound started once per drag,
  // counters stepped. True when the task is done.
  bool rubOnce(spa::RubTool tool);
  // The end of a rub task: counters to their end values, flags cleared, effects stopped, burst
  // and reward sounds.
  void finishRubTask(spa::RubTool tool, bool& active);
  bool overTub(const stage::Node* tool) const;

  // --- decoration panel (spa_decoration.cpp) -----------------------------------------------------
  void openDecorationPanel();
  void panelIsOpen();
  bool touchDecorationPanel(stage::Vec2 point);  // false when an arrow took the touch
  void pickItem(int category, int number);

  // --- small helpers ---------------------------------------------------------------------------
  // The frame's hits() tests a box in its parent's space: the parents of every node the spa
  // tests sit at the layer's origin whenever it tests them.
  void fireClick();
  void pauseHandHint();
  void loopHandHint();

  // --- state: the task flags, counters and the nodes the tasks change ---------------------------
  int32_t foamLevel = 0;  // second rub counter
  bool rubbing = false;   // a looping rub sound runs for the current drag
  stage::Node* kidsPanel = nullptr;
  std::array<stage::Node*, kBabies> kidButtons{};
  std::array<stage::Node*, kBabies> babies{};
  stage::Node* mother = nullptr;
  stage::Node* toolsPanel = nullptr;
  stage::Node* tubTarget = nullptr;  // "rect": the area over the tub every tool must reach
  stage::Node* handHint = nullptr;
  stage::Node* soapButton = nullptr;
  stage::Node* spongeButton = nullptr;
  stage::Node* showerButton = nullptr;
  stage::Node* shower = nullptr;
  stage::Node* towelButton = nullptr;
  stage::Node* towel = nullptr;
  stage::Node* diaperButton = nullptr;
  std::array<stage::Node*, kBabies> babyDiaper{};
  std::array<stage::Node*, kBabies> babyDirt{};
  std::array<stage::Node*, kBabies> babyFoam{};
  std::array<stage::Node*, kBabies> babyDrops{};
  std::array<stage::Node*, kBabies> babyPowder{};
  stage::Node* popup = nullptr;
  stage::Node* smell = nullptr;
  stage::Node* tissue = nullptr;
  stage::Node* dirtyTissue = nullptr;
  stage::Node* dirtySponge = nullptr;
  stage::Node* powderBottle = nullptr;
  stage::Node* spongeParticles = nullptr;
  stage::Timeline* kidsTimeline = nullptr;
  std::array<stage::Timeline*, kBabies> babyTimelines{};
  stage::Timeline* toolsTimeline = nullptr;
  stage::Timeline* motherTimeline = nullptr;
  stage::Timeline* handTimeline = nullptr;
  stage::Timeline* popupTimeline = nullptr;
  stage::Timeline* smellTimeline = nullptr;
  stage::Node* decorationPanel = nullptr;
  stage::Timeline* decorationTimeline = nullptr;
  std::array<stage::Node*, kCategories> categoryButtons{};
  stage::Node* indicator = nullptr;
  stage::Timeline* indicatorTimeline = nullptr;
  stage::Node* panelDiaper = nullptr;
  stage::Node* panelDecoration = nullptr;
  stage::Node* panelSticker = nullptr;
  std::array<stage::Node*, kBabies> babyColoredDiaper{};
  std::array<stage::Node*, kBabies> babyDecoration{};
  std::array<stage::Node*, kBabies> babySticker{};
  stage::Node* tubFront1 = nullptr;
  stage::Node* tubFront2 = nullptr;
  std::array<bool, kBabies> kidButtonActive{};
  bool diaperRemovalReady = false;
  bool soapActive = false;
  bool spongeActive = false;
  bool showerActive = false;
  bool towelActive = false;
  bool tissueActive = false;
  bool powderActive = false;
  bool isDragging = false;  // a tool follows the finger
  bool diaperButtonActive = false;
  std::array<bool, kCategories> categoryEnabled{};
  std::array<bool, kCategories> categoryChosen{};
  int32_t currentBaby = 0;                // the baby in the tub, 0 to 3; only grows
  int32_t rubLevel = 255;                 // first rub counter
  stage::Node* showerParticle = nullptr;  // the shower's spray
};
