// ActivityFrame: what the six activity scenes share — the creation path, the listeners, the top
// bar (home, sound, next), the touch gate, leaving by home or next, the hand-over to the
// level-end overlay and the paged decoration grids. An activity derives from it and fills in the
// hooks; it never repeats the frame's steps.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ads/load_ad.h"
#include "shared/beats.h"
#include "shared/decoration_grid.h"
#include "stage/actions.h"
#include "stage/events.h"

namespace stage {
class ParticleEmitter;
class Sprite;
class Timeline;
}  // namespace stage

class exitMenu;
class LevelUp;

// Where the frame places the top-bar buttons.
enum class TopBarLayout {
  TopRight,    // spa, room cleaning, festival, eating
  PlayTime,    // a column on the left, with next
  ArtsCrafts,  // a column on the left, without next (the last activity)
};

// Where the frame puts the finger's sparkle and its trail, and the new explosion, when the scene
// enters.
enum class EmitterPlaces {
  Raised,      // the sparkle one layer up (z-order 6) where it was made: room cleaning, play time
  Centred,     // the sparkle and its trail at (480, 320), one layer up: the festival
  AsInTheSpa,  // as Centred, and the new explosion one layer up too: spa, eating, arts and crafts
};

class ActivityFrame : public loadAd {
 public:
  static constexpr int kItemsPerList = DecorationGrid::kItemsPerList;
  static constexpr int kPages = 3;

  bool init() override;
  void onEnter() override;
  void onEnterTransitionDidFinish() override;

  // The activity's number for the level-end overlay and its next button's target.
  virtual uint32_t activityNumber() const = 0;

  // --- the touch frame -------------------------------------------------------------------------
  bool onTouchBegan(const stage::Touch& touch);
  void onTouchMoved(const stage::Touch& touch);
  void onTouchEnded(const stage::Touch& touch);
  void onTouchCancelled(const stage::Touch& touch);

  // Runs at the end of the activity's closing chain.
  void showLevelEndOverlay();

  // --- decoration grids ------------------------------------------------------------------------
  void gridFun();
  void gridFunOut();
  void gridFun1();
  void gridFunOut1();
  // Up: p = (p + 1) mod 3; down: p = p − 1, 0 going to 2.
  void gridPageUp();
  void gridPageDown();

  int gridList() const { return gridList_; }
  int gridPage() const { return gridPage_; }
  void setGridList(int k) { gridList_ = k; }
  DecorationGrid& grid() { return grid_; }
  DecorationGrid& grid1() { return grid1_; }

  stage::Sprite* homeButton() const { return home_; }
  // The hidden capture frame of the spa and eating (null in the other activities).
  stage::Node* captureFrame() const { return captureFrame_; }
  stage::Sprite* nextButton() const { return next_; }
  exitMenu* exitOverlay() const { return exitMenu_; }
  LevelUp* levelUpOverlay() const { return levelUp_; }
  bool started() const { return started_; }

 protected:
  // --- hooks for the activity -------------------------------------------------------------------
  virtual TopBarLayout topBarLayout() const { return TopBarLayout::TopRight; }
  // Builds the activity's own content: its scene file, characters, grids and state. Runs after
  // the emitters are made and before the top-bar buttons are.
  virtual bool buildContent() = 0;
  // Starts the introduction chain; runs last in the build, so the chain starts when the scene
  // enters.
  virtual void startIntroduction() {}
  // The scene's own burst emitters (particle files), created stopped and added at (480, 320),
  // z-order 5, in this order. The one made from "particles/explosion.plist" is the success burst
  // the tasks fire (fireBurst), placed at (380, 320).
  virtual std::vector<std::string> burstEmitterFiles() const { return {kSuccessBurstFile}; }
  // The spa's burst emitters, which eating has too: the new explosion, the success burst and the
  // dress explosions 4, 3 and 2.
  static std::vector<std::string> spaBurstFiles();
  virtual EmitterPlaces emitterPlaces() const { return EmitterPlaces::Raised; }
  // The timeline whose "ani0" loops once the scene has settled; null for none. By default the
  // main scene file's.
  virtual stage::Timeline* mainTimeline() const { return mainTimeline_; }
  // The festival asks for the video advert instead of an interstitial when it may.
  virtual bool prefersVideoAdOnEntry() const { return false; }
  // Leaving by next stores the hub hand pointer, except in the festival.
  virtual bool storesHandPointerOnNext() const { return true; }
  // The last activity ends with the game-end celebration.
  virtual bool endsTheGame() const { return false; }
  // An activity's extra conditions that keep a touch from being handled (after the frame's).
  virtual bool activityBlocksTouch() const { return false; }

  // The activity's own touch handling, with the point in the scene layer's space.
  virtual bool activityTouchBegan(stage::Vec2 point, const stage::Touch& touch) = 0;
  virtual void activityTouchMoved(stage::Vec2 /*point*/, const stage::Touch& /*touch*/) {}
  virtual void activityTouchEnded(stage::Vec2 /*point*/, const stage::Touch& /*touch*/) {}

  // Loads the activity's scene file `file` as the layer's child at the origin (z-order 0) and
  // runs its timeline there: the tree is root_, its timeline mainTimeline_. An activity's content
  // begins so.
  stage::Node* addMainSceneFile(const std::string& file);
  // The hidden capture frame: "captureFrame.png" at (480, 320), a child of root_ at z-order 5.
  void addCaptureFrame();

  // --- timed beats -------------------------------------------------------------------------------
  // Runs the beats on the layer.
  void runBeats(const std::vector<Beat>& list);
  // The main timeline plays `animation` once, then `sound` plays (none when empty).
  void playMain(const std::string& animation, const std::string& sound = {});
  // Cues for the beats: the main timeline, or `timeline`, plays `animation` once (or loops it),
  // then `sound` plays; an empty sound is none.
  Cue mainPlays(const std::string& animation, const std::string& sound = {});
  Cue plays(stage::Timeline* timeline, const std::string& animation, const std::string& sound = {});
  Cue loops(stage::Timeline* timeline, const std::string& animation, const std::string& sound = {});
  // An effect played once, or looping; every effect stopped.
  Cue sound(const std::string& file);
  Cue loopSound(const std::string& file);
  Cue stopSounds();
  // Sets a ready flag (a member of the activity, which outlives its beats).
  static Cue arm(bool& flag);

  // The sound a panel or a prop makes as it comes or goes.
  static constexpr const char* kPop = "pop_up_close.mp3";

  // Restarts the success burst (nothing when the scene has none).
  void fireBurst();
  // The random voice line: "sounds/expression/" 0 … 9 ".mp3", drawn from the game's generator.
  void playExpressionLine();

  // Whether `point` (in the scene layer's space) is on `node`'s bounding box in its parent.
  static bool hits(const stage::Node* node, stage::Vec2 point) {
    return node->boundingBox().containsPoint(point);
  }
  // Whether two nodes' bounding boxes meet (a piece dropped on its target).
  static bool meets(const stage::Node* a, const stage::Node* b) {
    return a->boundingBox().intersectsRect(b->boundingBox());
  }
  // A showing arrow of `grid` (the first grid or the second) at `point` turns its page (up: the
  // next, down: the one before), clicks and shows the grid again; true when an arrow took it.
  bool turnGridPage(DecorationGrid& grid, stage::Vec2 point);

  // The two busy flags that close the touch input while a scripted step runs.
  bool busy1_ = false;
  bool busy2_ = false;

  stage::ParticleEmitter* touchEmitter_ = nullptr;
  stage::Node* root_ = nullptr;              // the root of the activity's scene file
  stage::Timeline* mainTimeline_ = nullptr;  // and its timeline

 private:
  static constexpr const char* kSuccessBurstFile = "particles/explosion.plist";
  // Where the finger's sparkle, its trail and the new explosion go once the scene has entered.
  void placeEmitters();
  // `timeline` plays `animation` (looping or once), then `sound` plays (none when empty).
  void playThen(stage::Timeline* timeline, const std::string& animation, bool loop,
                const std::string& sound);
  void leaveTo(const std::function<std::shared_ptr<stage::Scene>()>& makeScene,
               bool storeHandPointer);
  bool touchIsGated() const;
  void showGrid(DecorationGrid& grid) { grid.show(gridList_, gridPage_); }

  stage::Sprite* home_ = nullptr;
  stage::Sprite* capture_ = nullptr;
  stage::Sprite* next_ = nullptr;
  stage::Sprite* rate_ = nullptr;
  std::shared_ptr<stage::Sprite> pendingHome_, pendingCapture_, pendingNext_, pendingRate_;
  std::vector<std::pair<std::string, std::shared_ptr<stage::ParticleEmitter>>> pendingBursts_;
  stage::ParticleEmitter* successBurst_ = nullptr;  // "particles/explosion.plist"
  stage::ParticleEmitter* newExplosion_ = nullptr;  // "particles/explosionNew.plist"
  stage::ParticleEmitter* successSparkle_ = nullptr;
  stage::ParticleEmitter* trailEmitter_ = nullptr;
  stage::Node* captureFrame_ = nullptr;
  stage::ListenerId touchListener_ = 0;
  exitMenu* exitMenu_ = nullptr;
  LevelUp* levelUp_ = nullptr;
  std::shared_ptr<stage::Node> levelUpPictures_;  // the overlay's tree, loaded ahead
  bool started_ = false;

  DecorationGrid grid_;
  DecorationGrid grid1_;
  int gridList_ = 0;
  int gridPage_ = 0;
};
