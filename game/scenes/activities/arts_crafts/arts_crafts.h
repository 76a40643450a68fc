// GamePlaySceneArtsCrafts: arts and crafts, activity 6 and the last one. Six crafts in a row:
// the player picks one of three soda cans and decorates it with hair, nose, eyes and lips from a
// paged grid; picks a balloon tray and blows up four balloons with the air cylinder; picks a
// sticker (a doll or an ice cream); makes it with a ribbon colour, a pencil that traces the
// sketch, a brush that colours it and scissors that cut it out (three cuts for the doll, two for
// the ice cream); and the finished sticker flies onto the wall before the game-end overlay.
//
// Built on ActivityFrame (left-column top bar without next, two paged grids of four items: the
// tin features are grid lists 0 to 3, the ribbon colours the second grid's one list at 5). This
// class loads "artsCrafts.csb" and runs the chains between the crafts (arts_crafts.cpp), the
// sticker making (arts_crafts_making.cpp) and the touches (arts_crafts_touch.cpp).
//
// Progress is a set of ready flags, each set by the chain before and cleared by the touch that
// starts its step, forward only:
//   canReady -> decorButtonReady (x4, until every decorDone) -> crossReady -> trayReady
//   -> pumpReady[0..3] -> stickerReady -> selectionCrossReady -> ribbonReady -> pencilReady
//   -> brushReady -> scissorReady -> dollCut2Ready -> dollCut3Ready (doll) or iceCut2Ready
//   (ice cream) -> makingCrossReady -> the game end.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/activity_frame.h"
#include "stage/action.h"
#include "stage/node.h"

class GamePlaySceneArtsCrafts : public ActivityFrame {
 public:
  static constexpr int kCans = 3;
  static constexpr int kFeatures = 4;  // hair, nose, eyes, lips
  static constexpr int kTrays = 2;
  static constexpr int kBalloons = 4;
  static constexpr int kStickers = 2;           // 0 doll, 1 ice cream
  static constexpr int kRibbonList = 5;         // the grid list of the ribbon colours
  static constexpr int kStrokesToFinish = 200;  // a drawing tool is done when its count passes it

  std::string typeName() const override { return "GamePlaySceneArtsCrafts"; }
  uint32_t activityNumber() const override { return 6; }

  // One category and one page for both grids: the frame's grid list and page. The page is never
  // reset, so the ribbon grid opens on the page the tin grid was left on.
  int gridCategory() const { return gridList(); }

 protected:
  TopBarLayout topBarLayout() const override { return TopBarLayout::ArtsCrafts; }
  bool endsTheGame() const override { return true; }
  bool buildContent() override;
  std::vector<std::string> burstEmitterFiles() const override;
  EmitterPlaces emitterPlaces() const override { return EmitterPlaces::AsInTheSpa; }
  // The idle "ani0" shares the root's one playhead with the panels' animations: started after a
  // can has been picked it would put the decoration panel back off screen for good, so it only
  // starts while the can choice is still open.
  stage::Timeline* mainTimeline() const override { return canReady ? mainTimeline_ : nullptr; }
  bool activityTouchBegan(stage::Vec2 point, const stage::Touch& touch) override;
  void activityTouchMoved(stage::Vec2 point, const stage::Touch& touch) override;
  void activityTouchEnded(stage::Vec2 point, const stage::Touch& touch) override;

 private:
  using Self = GamePlaySceneArtsCrafts;

  // A tin feature category: its grid pictures, the pictures put on the tin, the node on the
  // panel's tin, the node on the table's tin and the node that flies from the grid to the tin.
  struct Feature {
    const char* gridFolder;
    const char* tinFolder;
    stage::Node* Self::*panelPart;
    stage::Node* Self::*tablePart;
    stage::Node* Self::*flying;
    stage::Vec2 rest;     // where the flying node waits, hidden
    bool burstOnLanding;  // hair bursts when it lands, the others when they are picked
    bool tableAtPick;     // lips go on the table's tin at once, the others when they land
  };
  static const std::array<Feature, kFeatures> kFeatureTable;

  // A sticker: where its pictures come from, where its scissors cut and where it hangs.
  struct Sticker {
    const char* colourFolder;  // followed by n, "/" and "1.png" (cut) or "2.png" (colour)
    const char* ribbonFolder;  // followed by n and ".png": the sticker on the wall
    stage::Vec2 cutAt;         // where the scissors slide to for the first cut
    stage::Vec2 wall;
  };
  static const std::array<Sticker, kStickers> kStickerTable;

  // A cut of the scissors: the making panel's animation, how long it lasts, and the flag it
  // opens when done (null for the last cut of the sticker, which finishes it).
  struct Cut {
    const char* animation;
    double seconds;
    bool Self::*opens;
    bool burstWhenDone;
  };
  static const std::array<Cut, 3> kDollCuts;
  static const std::array<Cut, 2> kIceCreamCuts;

  // A drawing tool of the making panel.
  struct Tool {
    bool Self::*ready;
    int button;  // the making panel's "btn" and "item" number
    stage::Node* Self::*tool;
    int restFrame;  // the making timeline waits on this frame while the tool is held
    stage::Vec2 home;
    const char* blinks;  // the making timeline's loop when the tool waits on its button
  };
  static const std::array<Tool, 3> kTools;  // pencil, brush, scissors

  // --- building (arts_crafts.cpp) ----------------------------------------------------------------
  void findNodes();
  void runTimelines();
  void createGridItems();

  // --- chains (arts_crafts.cpp), in the order they come ------------------------------------------
  void chooseCan(int c);
  void decorationOpens();
  void pickFeature(int category, int number);
  void featureLands(int category, int number);
  void finishTin();
  void secondTrayShakes();
  void chooseTray(int t);
  void cylinderComes();
  void cylinderReady();
  void blowBalloon();
  void balloonSoundEnds();
  void balloonArrives();
  void chooseSticker(int s);
  void selectionCrossPulses();
  void closeSelection();
  void makingOpens();

  // --- sticker making (arts_crafts_making.cpp) ---------------------------------------------------
  void openRibbonGrid();
  void pickRibbon(int number);
  void takeTool(const Tool& t);
  void sendToolHome(const Tool& t);
  void toolPutBack(const Tool& t);
  void pencilFinished();
  void brushFinished();
  bool drawStroke(int32_t& strokes);  // true when the tool is done
  void startCut(const Cut& cut);
  void cutDone(const Cut& cut);
  void lastCutDone();
  void makingCrossPulses();
  void finishMaking();
  void stickerFlies();
  void gameEnds();

  // --- touches (arts_crafts_touch.cpp) -----------------------------------------------------------
  void movePencil(stage::Vec2 point);
  void moveBrush(stage::Vec2 point);
  void moveScissors(stage::Vec2 point);

  // --- small helpers -----------------------------------------------------------------------------
  void pulse(stage::Node* node);
  static void stopPulse(stage::Node* node);

  // --- state -------------------------------------------------------------------------------------
  bool canReady = true;
  int32_t selectedCan = 0;
  bool decorBusy = false;
  std::array<bool, kFeatures> decorButtonReady{};
  std::array<bool, kFeatures> decorDone{};
  bool crossReady = false;
  bool trayReady = false;
  int32_t selectedTray = 0;
  int32_t balloonCount = 0;
  std::array<bool, kBalloons> pumpReady{};
  bool stickerReady = false;
  bool selectionCrossReady = false;
  int32_t selectedSticker = 0;
  bool ribbonReady = false;
  bool pencilReady = false;
  bool brushReady = false;
  bool scissorReady = false;
  bool toolActive = false;
  bool toolSoundOn = false;
  int32_t pencilStrokes = 0;
  int32_t brushStrokes = 0;
  bool dollCut2Ready = false;
  bool dollCut3Ready = false;
  bool iceCut2Ready = false;
  bool makingCrossReady = false;

  // --- nodes -------------------------------------------------------------------------------------
  stage::Node* hand = nullptr;
  stage::Timeline* handTimeline = nullptr;
  stage::Node* mother = nullptr;
  stage::Node* baby = nullptr;
  std::array<stage::Node*, kCans> cans{};
  // The table's tin and its features.
  stage::Node* tableTin = nullptr;
  stage::Node* tableHair = nullptr;
  stage::Node* tableNose = nullptr;
  stage::Node* tableEyes = nullptr;
  stage::Node* tableLips = nullptr;
  // The decoration panel.
  stage::Node* tinDecor = nullptr;
  stage::Timeline* tinTimeline = nullptr;
  std::array<stage::Node*, kFeatures> decorButtons{};
  stage::Node* panelTin = nullptr;
  stage::Node* panelHair = nullptr;
  stage::Node* panelNose = nullptr;
  stage::Node* panelEyes = nullptr;
  stage::Node* panelLips = nullptr;
  stage::Node* dHair = nullptr;
  stage::Node* dNose = nullptr;
  stage::Node* dEyes = nullptr;
  stage::Node* dLip = nullptr;
  stage::Node* tinCross = nullptr;
  // The balloons.
  std::array<stage::Node*, kTrays> trays{};
  std::array<stage::Node*, kTrays> deflated{};                         // "b" 1..2
  std::array<std::array<stage::Node*, kBalloons>, kTrays> balloons{};  // pink, green
  stage::Node* cylinder = nullptr;
  // The sticker choice.
  stage::Node* stickerSelection = nullptr;
  std::array<stage::Node*, kStickers> selectionItems{};
  stage::Node* tick = nullptr;
  stage::Timeline* tickTimeline = nullptr;
  stage::Node* selectionCross = nullptr;
  // The sticker making.
  stage::Node* making = nullptr;
  stage::Timeline* makingTimeline = nullptr;
  std::array<stage::Node*, 4> makingButtons{};  // ribbon, pencil, brush, scissors
  std::array<stage::Node*, 4> makingIcons{};
  stage::Node* pencil = nullptr;
  stage::Node* brush = nullptr;
  stage::Node* scissor = nullptr;
  stage::Timeline* scissorTimeline = nullptr;
  stage::Node* cross2 = nullptr;
  // Per sticker: the making panel's "sketch", "color" and "cut", and the root's "doll" and
  // "iceCream" that go on the wall.
  std::array<stage::Node*, kStickers> sketches{};
  std::array<stage::Node*, kStickers> colours{};
  std::array<stage::Node*, kStickers> cutOuts{};
  std::array<stage::Node*, kStickers> wallStickers{};
};
