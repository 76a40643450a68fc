// ActivityFrame: what the six activity scenes share — the creation path, the listeners, the top
// bar (home, sound, next), the touch gate, leaving by home or next, the hand-over to the
// level-end overlay and the paged decoration grids. An activity derives from it and fills in the
// hooks; it never repeats the frame's steps.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/load_ad.h"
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

// A paged grid: a panel, two arrows and lists of 12 items; a page shows `pageSize` items.
struct DecorationGrid {
  stage::Node* panel = nullptr;
  stage::Node* up = nullptr;
  stage::Node* down = nullptr;
  std::vector<std::vector<stage::Node*>> lists;
  int pageSize = 3;
  int listOffset = 0;  // the list shown is k − listOffset
};

class ActivityFrame : public loadAd {
 public:
  static constexpr int kItemsPerList = 12;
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
  stage::Sprite* nextButton() const { return next_; }
  exitMenu* exitOverlay() const { return exitMenu_; }
  LevelUp* levelUpOverlay() const { return levelUp_; }
  bool started() const { return started_; }

 protected:
  // --- hooks for the activity -------------------------------------------------------------------
  virtual TopBarLayout topBarLayout() const { return TopBarLayout::TopRight; }
  // Builds the scene file, characters, grids and state (build step 8).
  virtual bool buildContent() = 0;
  // Starts the introduction chain (build step 10).
  virtual void startIntroduction() {}
  // The scene's own burst emitters (particle files), created stopped at (480, 320).
  virtual std::vector<std::string> burstEmitterFiles() const {
    return {"particles/explosionNew.plist"};
  }
  // The timeline whose "ani0" loops once the scene has settled; null for none.
  virtual stage::Timeline* mainTimeline() const { return nullptr; }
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
  // runs its timeline there; returns the tree's root and sets `timeline`. Build step 8 begins so.
  stage::Node* addMainSceneFile(const std::string& file, stage::Timeline*& timeline);

  // The emitter places of the spa and of the activities laid out like it: the finger's sparkle
  // and its trail in the middle, one layer up, the burst `raised` one layer up too, and the burst
  // `explosion` at `at`. Returns that burst (null when the frame has none). Call from onEnter.
  stage::ParticleEmitter* placeEmittersAsInTheSpa(size_t raised, size_t explosion, stage::Vec2 at);

  // A step of an action chain: a call of one of the activity's own methods, with `args`.
  template <typename Activity, typename... Params, typename... Args>
  stage::FiniteActionPtr step(void (Activity::*call)(Params...), Args... args) {
    auto* self = static_cast<Activity*>(this);
    return stage::callFunc([self, call, args...] { (self->*call)(args...); });
  }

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

  std::vector<stage::ParticleEmitter*> burstEmitters_;
  stage::ParticleEmitter* successSparkle_ = nullptr;
  stage::ParticleEmitter* touchEmitter_ = nullptr;
  stage::ParticleEmitter* trailEmitter_ = nullptr;

 private:
  void leaveTo(const std::function<std::shared_ptr<stage::Scene>()>& makeScene,
               bool storeHandPointer);
  bool touchIsGated() const;
  void showGrid(DecorationGrid& grid);
  static void hideGrid(DecorationGrid& grid);

  stage::Sprite* home_ = nullptr;
  stage::Sprite* capture_ = nullptr;
  stage::Sprite* next_ = nullptr;
  stage::Sprite* rate_ = nullptr;
  std::shared_ptr<stage::Sprite> pendingHome_, pendingCapture_, pendingNext_, pendingRate_;
  std::vector<std::shared_ptr<stage::ParticleEmitter>> pendingBursts_;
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
