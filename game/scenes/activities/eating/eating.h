// GamePlaySceneEating: eating, activity 4. Two babies in high chairs are fed. The tasks run in
// one fixed chain: fasten the seat belts; make two milkshakes (three fruits each into the blender,
// blend, pour); cut a potato into chips with three tools; sprinkle sugar; fill the feeding
// bottles; then feed the babies, baby 1 before baby 2 each time: milk, chips from a spoon, a
// cookie and a milkshake each. After baby 2's milkshake the level-end overlay opens.
//
// Built on ActivityFrame (listeners, top bar, gate, home and next, level-end hand-over); this
// class loads "eating.csb" and runs the chains between the tasks (eating.cpp), feeds the babies
// (eating_feeding.cpp) and handles the touches (eating_touch.cpp).
//
// Progress is a set of ready flags, each set by the chain of the task before and cleared by the
// touch that starts or finishes its own task:
//   seatBeltReady -> fruitReady[0..2] -> blendReady[0] -> pourReady[0] -> fruitReady[3..5]
//   -> blendReady[1] -> pourReady[1] -> toolReady[0..2] -> sugarReady -> bottleReady
//   -> feederReady[0], [1] -> chipsSpoonReady -> spoonToBabyReady[0], [1] -> cookieReady[0], [1]
//   -> glassReady[0], [1] -> the level end.
// A carried item let go before it reached its target glides home and re-arms its own flag.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/activity_frame.h"
#include "stage/action.h"
#include "stage/node.h"

class GamePlaySceneEating : public ActivityFrame {
 public:
  static constexpr int kFruits = 6;
  static constexpr int kTools = 3;
  static constexpr int kFeedingSteps = 8;

  std::string typeName() const override { return "GamePlaySceneEating"; }
  uint32_t activityNumber() const override { return 4; }

 protected:
  bool buildContent() override;
  void startIntroduction() override;
  std::vector<std::string> burstEmitterFiles() const override { return spaBurstFiles(); }
  EmitterPlaces emitterPlaces() const override { return EmitterPlaces::AsInTheSpa; }
  bool activityTouchBegan(stage::Vec2 point, const stage::Touch& touch) override;
  void activityTouchMoved(stage::Vec2 point, const stage::Touch& touch) override;
  void activityTouchEnded(stage::Vec2 point, const stage::Touch& touch) override;

 private:
  // How a feeding item waits to be picked (again).
  enum class Waiting { Sway, SpoonBlinks, Bounce };

  // A node that shrinks while a baby eats or drinks: to (sx, sy) in `seconds` (0: at once).
  struct Shrink {
    stage::Node* GamePlaySceneEating::*node;
    float sx, sy;
    double seconds;
  };

  // One row of the feeding order: an item dragged to one baby's drop area.
  struct FeedingStep {
    stage::Node* GamePlaySceneEating::*item;
    bool pickedInGlassArea;  // picked anywhere inside "glassD"
    std::array<bool, 2> GamePlaySceneEating::*flags;
    int flag;                  // which of the two flags
    int baby;                  // 0 or 1: whose drop area and timeline
    bool atDropArea;           // fed at the drop area (raised by `raise`)
    stage::Vec2 feedingPoint;  // else here
    float raise;
    const char* eatingSound;        // loops while the baby eats
    std::array<Shrink, 2> shrinks;  // a null node: none
    bool leaves;                    // the item goes away afterwards (not cookies)
    stage::Vec2 leavesTo;
    double leaveSeconds;
    const char* line;  // the baby's line when it is done
    void (GamePlaySceneEating::*offerNext)();
    stage::Vec2 home;  // where it goes back when let go
    Waiting waiting;   // how it waits there
    bool isSpoon;      // the chips spoon: a click, main paused
    bool isBottle;     // the feeding bottles: a click on pick
  };
  static const std::array<FeedingStep, kFeedingSteps> kFeedingOrder;

  // --- building (eating.cpp) ---------------------------------------------------------------------
  void findNodes();
  void runTimelines();

  // --- chains (eating.cpp), in the order they come -----------------------------------------------
  void armSeatBelt();
  void fastenSeatBelts();
  // Both popups play `animation`, then `sound` plays (none when empty).
  Cue popupsPlay(const std::string& animation, const std::string& sound = {});
  void offerFruit(int k);
  void dropFruit(int k);
  void fruitInJar(int k);
  void afterFruit(int k);
  void blenderReady(int g);
  void blend(int g);
  void glassComes(int g);
  void pour(int g);
  void afterPour(int g);
  void kitchenChange();
  void itemsCome();
  void offerTool(int t);
  void startToolWork(int t);
  void toolStarts(int t);
  void afterTool(int t);
  void potatoGoes();
  void chipsReady();
  void sprinkleSugar();
  void sugarDone();
  void fillFeeders();
  void feedersFilled();

  // --- feeding (eating_feeding.cpp) --------------------------------------------------------------
  void feed(const FeedingStep& s);
  void startEating(const FeedingStep& s);
  void doneEating(const FeedingStep& s);
  void offerFeeder2();
  void offerChipsSpoon();
  void takeChips();
  void offerSpoonToBaby1();
  void offerSpoonToBaby2();
  void offerCookie0();
  void offerCookie1();
  void offerGlass1();
  void offerGlass2();
  void finishFeeding();
  void waitAgain(const FeedingStep& s);
  void startWaiting(stage::Node* item, Waiting waiting);
  bool& flagOf(const FeedingStep& s) { return (this->*s.flags)[static_cast<size_t>(s.flag)]; }

  // --- touches (eating_touch.cpp) ----------------------------------------------------------------
  void pickFruit(int k);
  void pickTool(int t);
  void pickItem(const FeedingStep& s);
  void moveFruit(int k, stage::Vec2 point);
  void moveTool(int t, stage::Vec2 point);
  void moveItem(const FeedingStep& s, stage::Vec2 point);
  void releaseFruit(int k);
  void releaseTool(int t);
  void releaseItem(const FeedingStep& s);
  // fruitReady[k]; false for a k that names no fruit.
  bool fruitArmed(int k) const {
    return k >= 0 && k < kFruits && fruitReady[static_cast<size_t>(k)];
  }
  // blendReady / pourReady for milkshake g; `fruitIndex` reaches 2 while the first milkshake's
  // third fruit is offered, which names no milkshake.
  static bool armedFor(const std::array<bool, 2>& flags, int g) {
    return g >= 0 && g < 2 && flags[static_cast<size_t>(g)];
  }

  // --- small helpers ---------------------------------------------------------------------------
  void pauseHandHint();
  void loopHandHint();
  void placeHandHint(stage::Vec2 at) { handHint->setPosition(at); }
  void bounce(stage::Node* node);

  // --- the nodes ---------------------------------------------------------------------------------
  std::array<stage::Node*, 2> chairs{};
  std::array<stage::Node*, 2> babies{};
  std::array<stage::Timeline*, 2> babyTimelines{};
  stage::Node* seatBelt = nullptr;
  stage::Node* leftPart = nullptr;
  stage::Node* rightPart = nullptr;
  stage::Node* cross = nullptr;
  std::array<stage::Node*, 2> belts{};
  stage::Node* handHint = nullptr;
  stage::Timeline* handTimeline = nullptr;
  std::array<stage::Node*, 2> popups{};
  std::array<stage::Timeline*, 2> popupTimelines{};
  stage::Node* blender = nullptr;  // "milkShake"
  stage::Timeline* blenderTimeline = nullptr;
  stage::Node* machineBase = nullptr;
  stage::Node* lid = nullptr;
  stage::Node* img1 = nullptr;
  stage::Node* img2 = nullptr;
  stage::Node* dMachine = nullptr;
  std::array<stage::Node*, kFruits> fruits{};
  std::array<stage::Node*, kFruits> blenderFruits{};
  std::array<stage::Node*, 2> glasses{};
  stage::Node* glass1Back = nullptr;  // the filled glasses
  stage::Node* glass2Back = nullptr;
  stage::Node* shake1 = nullptr;
  stage::Node* shake2 = nullptr;
  stage::Node* plate1 = nullptr;
  stage::Node* plate2 = nullptr;
  stage::Node* bottle = nullptr;
  stage::Node* bowl = nullptr;
  stage::Node* tissueBox = nullptr;
  stage::Node* feeder1 = nullptr;
  stage::Node* feeder2 = nullptr;
  stage::Node* milk1 = nullptr;
  stage::Node* milk2 = nullptr;
  stage::Node* lid1 = nullptr;
  stage::Node* lid2 = nullptr;
  stage::Node* spoon1 = nullptr;
  stage::Node* sugar = nullptr;
  stage::Node* spoon2 = nullptr;
  stage::Node* spoon2Chip1 = nullptr;
  stage::Node* spoon2Chip2 = nullptr;
  stage::Node* spoon3 = nullptr;
  std::array<stage::Node*, 2> spoon3Chips{};
  stage::Node* potatoGroup = nullptr;  // "potato" under the root
  stage::Timeline* potatoTimeline = nullptr;
  stage::Node* potato = nullptr;  // "potato" inside it: what the tools must reach
  std::array<stage::Node*, kTools> tools{};
  stage::Node* potato2 = nullptr;
  stage::Node* chips = nullptr;
  stage::Node* cookie0 = nullptr;
  stage::Node* cookie1 = nullptr;
  stage::Node* d1 = nullptr;
  stage::Node* d2 = nullptr;
  stage::Node* glassD = nullptr;

  // --- the state ---------------------------------------------------------------------------------
  bool seatBeltReady = false;
  std::array<bool, kFruits> fruitReady{};
  bool isDragging = false;  // an item follows the finger
  std::array<bool, 2> blendReady{};
  std::array<bool, 2> pourReady{};
  std::array<bool, kTools> toolReady{};  // tool t (1 to 3) is entry t - 1
  std::array<bool, 2> spoonToBabyReady{};
  std::array<bool, 2> cookieReady{};
  std::array<bool, 2> glassReady{};
  std::array<bool, 2> feederReady{};
  bool sugarReady = false;
  bool bottleReady = false;
  bool chipsSpoonReady = false;
  // The first milkshake's fruit on offer (0 to 2); after its third fruit, the milkshake being
  // blended and poured (0, later 1).
  int32_t fruitIndex = 0;
  int32_t secondFruitIndex = 3;  // the second milkshake's fruit on offer (3 to 5)
  std::array<stage::Vec2, kFruits> fruitHome{};
  std::array<stage::Vec2, kTools> toolHome{};
};
