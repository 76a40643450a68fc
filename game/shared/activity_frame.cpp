/*
 * Runs the parts an activity scene shares: top bar, emitters, entry ad, touch handling, timed
 * cues, the level-end overlay and decoration grids. init builds sprites and emitters and keeps
 * most of them pending, onEnter places them in the scene, and one second after the transition the
 * main animation starts. Activities plug in through hooks such as buildContent, startIntroduction
 * and activityTouchBegan. A touch passes the gate, then the home and next buttons, and only then
 * reaches the activity. Leaving by either button first silences listeners, actions and sounds,
 * then builds the following scene.
 */
#include "shared/activity_frame.h"

#include "ads/exit_menu.h"
#include "bridge/bridge_messages.h"
#include "settings/settings_keys.h"
#include "shared/level_up.h"
#include "shared/scene_files.h"
#include "shared/scene_setup.h"
#include "shared/scene_table.h"
#include "stage/actions.h"
#include "stage/engine.h"
#include "stage/event_dispatcher.h"
#include "stage/particle_emitter.h"
#include "stage/random.h"
#include "stage/settings_store.h"
#include "stage/sprite.h"
#include "stage/texture_cache.h"
#include "stage/timeline.h"

namespace {

// `next` counts only when `hasNext` is true; otherwise onEnter neither reads it nor adds the
// button.
struct TopBarPositions {
  stage::Vec2 home, sound, next, capture;
  bool hasNext;
};

TopBarPositions topBarPositions(TopBarLayout layout) {
  switch (layout) {
    case TopBarLayout::PlayTime:
      return {{50, 570}, {50, 510}, {50, 450}, {50, 370}, true};
    case TopBarLayout::ArtsCrafts:
      // The {0, 0} only fills the slot of the absent next button.
      return {{50, 570}, {50, 510}, {0, 0}, {50, 430}, false};
    case TopBarLayout::TopRight:
      break;
  }
  // Next and capture share one spot here; onEnter hides capture, so next shows alone at first.
  return {{616.88f, 596.19f}, {681.88f, 596.19f}, {746.88f, 596.19f}, {746.88f, 596.19f}, true};
}

constexpr stage::Vec2 kScreenCentre{480, 320};
constexpr stage::Vec2 kSuccessBurstAt{380, 320};  // a little left of the centre
constexpr const char* kNewExplosionFile = "particles/explosionNew.plist";

// Stops the actions of `node` and of everything under it.
void stopActionsInTree(stage::Node& node) {
  // Recursion is needed because stopping a node's actions here does not reach its children, which
  // run chains of their own.
  node.stopAllActions();
  for (const stage::Node::Ptr& child : node.children()) stopActionsInTree(*child);
}

}  // namespace

bool ActivityFrame::init() {
  if (!loadAd::init()) return false;
  // Each activity starts with only the pictures still on the stage: a replay shares the copy
  // that is fading out instead of decoding every picture a second time.
  stage::textures().removeUnused();

  listenToAccelerometer(this);

  touchListener_ = listenToTouches(this);

  keys::write(stage::settings(), keys::sceneTurn, 5);

  addBlackBand(this);

  auto touchEmitter = stage::ParticleEmitter::create("particles/click.plist");
  auto trailEmitter = stage::ParticleEmitter::create("particles/moveParticle.plist");
  // Stopped before being added, so nothing sparkles until a touch restarts the emitter. A file
  // that yields no emitter leaves the activity running without that effect.
  if (touchEmitter) {
    touchEmitter->stopSystem();
    touchEmitter_ = add(touchEmitter, 7);
  }
  if (trailEmitter) {
    trailEmitter->stopSystem();
    trailEmitter_ = add(trailEmitter, 7);
  }
  // The file name stays paired with its burst because onEnter recognises the success burst and the
  // new explosion by name.
  for (const std::string& file : burstEmitterFiles()) {
    if (auto burst = stage::ParticleEmitter::create(file)) pendingBursts_.emplace_back(file, burst);
  }
  // The level end's tree is loaded now, so that its pictures are decoded while the activity
  // fades in rather than in the frame the overlay first shows; the overlay takes it over.
  levelUpPictures_ = loadSceneNode("levelUp.csb");

  // Content is built after the emitters and the level-end tree; a failure here ends init before
  // the introduction starts.
  if (!buildContent()) return false;

  pendingHome_ = stage::Sprite::create("home.png");
  pendingCapture_ = stage::Sprite::create("capture.png");
  pendingNext_ = stage::Sprite::create("next.png");
  pendingRate_ = stage::Sprite::create("rateUs.png");

  startIntroduction();
  return true;
}

void ActivityFrame::onEnter() {
  stage::SettingsStore& store = stage::settings();
  // The video ad needs both the activity's preference and a stored 0, which is also the value read
  // when the key is absent. A stored 1 leads to the interstitial instead.
  if (prefersVideoAdOnEntry() && keys::read(store, keys::interstitialCanShow) == 0) {
    SendMessageWithParams(bridge_messages::kCallUnityAd10);
  } else {
    loadInterAd(this, nullptr);
  }

  const TopBarPositions bar = topBarPositions(topBarLayout());
  pendingHome_->setPosition(bar.home);
  home_ = add(std::move(pendingHome_), 1);
  if (bar.hasNext) {
    pendingNext_->setPosition(bar.next);
    next_ = add(std::move(pendingNext_), 1);
  }
  addSoundButton(bar.sound, this);
  pendingCapture_->setPosition(bar.capture);
  capture_ = add(std::move(pendingCapture_), 1);
  capture_->setVisible(false);
  rate_ = pendingRate_.get();  // created, never shown

  // Bursts wait stopped at the screen centre, except the success burst at (380, 320). The two kept
  // pointers are set only if burstEmitterFiles listed their files.
  for (auto& [file, burst] : pendingBursts_) {
    const bool success = file == kSuccessBurstFile;
    burst->setPosition(success ? kSuccessBurstAt : kScreenCentre);
    burst->stopSystem();
    stage::ParticleEmitter* added = add(burst, 5);
    if (success) successBurst_ = added;
    if (file == kNewExplosionFile) newExplosion_ = added;
  }
  pendingBursts_.clear();
  if (auto sparkle = stage::ParticleEmitter::create("particles/successSparkle_fullScreen.plist")) {
    sparkle->setPosition(kScreenCentre);
    sparkle->stopSystem();
    successSparkle_ = add(sparkle, 6);
  }

  if (auto overlay = exitMenu::createExitMenu(nullptr, this)) {
    overlay->setGlobalZOrder(10);
    exitMenu_ = add(overlay, 100);
  }
  setSceneScale(this);
  loadAd::onEnter();
  // Has to follow the burst loop above, which sets newExplosion_ and gives it the order that
  // placeEmitters may change.
  placeEmitters();
}

// Adjusts the draw orders set earlier. Raised moves just the touch emitter from 7 to 6 and leaves
// the trail at 7; the other choices centre both at 6. AsInTheSpa also lifts the new explosion from
// 5 to 6.
void ActivityFrame::placeEmitters() {
  const EmitterPlaces places = emitterPlaces();
  if (places == EmitterPlaces::Raised) {
    if (touchEmitter_) touchEmitter_->setLocalZOrder(6);
    return;
  }
  for (stage::ParticleEmitter* e : {touchEmitter_, trailEmitter_}) {
    if (!e) continue;
    e->setPosition(kScreenCentre);
    e->setLocalZOrder(6);
  }
  if (places == EmitterPlaces::AsInTheSpa && newExplosion_) newExplosion_->setLocalZOrder(6);
}

void ActivityFrame::onEnterTransitionDidFinish() {
  loadAd::onEnterTransitionDidFinish();
  // The timeline is looked up when the second has passed, not when the chain is made. Leaving
  // earlier stops the chain, so started_ is not set by it.
  runAction(stage::seq(stage::delayTime(1.0), stage::callFunc([this] {
                         started_ = true;
                         if (stage::Timeline* timeline = mainTimeline())
                           playTimeline(timeline, "ani0", true);
                       })));
}

// The number becomes the file name: a draw of 3 plays "sounds/expression/3.mp3".
void ActivityFrame::playExpressionLine() {
  playEffect("sounds/expression/" + std::to_string(stage::randomBelow(10)) + ".mp3");
}

std::vector<std::string> ActivityFrame::spaBurstFiles() {
  return {kNewExplosionFile, kSuccessBurstFile, "particles/dressExplosion4.plist",
          "particles/dressExplosion3.plist", "particles/dressExplosion2.plist"};
}

// Restarts the emitter that onEnter left stopped; does nothing if the activity did not list the
// success file.
void ActivityFrame::fireBurst() {
  if (successBurst_) successBurst_->resetSystem();
}

// Sets root_ and mainTimeline_, which addCaptureFrame and playMain depend on, so call it before
// them. The raw root_ stays valid because the scene holds the node as a child.
stage::Node* ActivityFrame::addMainSceneFile(const std::string& file) {
  auto root = loadSceneNode(file);
  root_ = root.get();
  mainTimeline_ = runSceneTimeline(root_, file);
  root_->setPosition(0, 0);
  addChild(root, 0);
  return root_;
}

void ActivityFrame::addCaptureFrame() {
  auto frame = stage::Sprite::create("captureFrame.png");
  frame->setPosition(kScreenCentre);
  frame->setVisible(false);
  captureFrame_ = root_->add(frame, 5);
}

// --- timed beats ---------------------------------------------------------------------------------

void ActivityFrame::runBeats(const std::vector<Beat>& list) {
  // The beats run as an action of the scene itself, so leaveTo cancels those still to come.
  runAction(beats(list));
}

// An empty `sound` means the animation plays silently.
void ActivityFrame::playThen(stage::Timeline* timeline, const std::string& animation, bool loop,
                             const std::string& sound) {
  playTimeline(timeline, animation, loop);
  if (!sound.empty()) playEffect(sound);
}

void ActivityFrame::playMain(const std::string& animation, const std::string& sound) {
  playThen(mainTimeline_, animation, false, sound);
}

// Reads mainTimeline_ when the cue fires, so the cue may be made before the scene file is loaded.
Cue ActivityFrame::mainPlays(const std::string& animation, const std::string& sound) {
  return [this, animation, sound] { playMain(animation, sound); };
}

// Unlike mainPlays, this copies the timeline pointer at once: it must already be set when the cue
// is made and still be valid when it fires.
Cue ActivityFrame::plays(stage::Timeline* timeline, const std::string& animation,
                         const std::string& sound) {
  return [this, timeline, animation, sound] { playThen(timeline, animation, false, sound); };
}

// Only the animation repeats; the sound plays once. Use loopSound for a repeating one.
Cue ActivityFrame::loops(stage::Timeline* timeline, const std::string& animation,
                         const std::string& sound) {
  return [this, timeline, animation, sound] { playThen(timeline, animation, true, sound); };
}

Cue ActivityFrame::sound(const std::string& file) {
  return [this, file] { playEffect(file); };
}

// Nothing here keeps a handle to the loop, so it is ended through stopSounds or by leaveTo, which
// stop all effects together.
Cue ActivityFrame::loopSound(const std::string& file) {
  return [this, file] { playEffect(file, true); };
}

Cue ActivityFrame::stopSounds() {
  return [this] { stopAllEffect(); };
}

// The flag is held by reference and must outlive the cue: pass a member, not a local.
Cue ActivityFrame::arm(bool& flag) {
  return [&flag] { flag = true; };
}

// --- touch frame ---------------------------------------------------------------------------------

bool ActivityFrame::touchIsGated() const {
  // True means the touch is refused. The shared gate, the overlay flag and both busy flags come
  // first; the activity's own rule is asked only when none of them blocks.
  if (!isSceneTouchEnable()) return true;
  if (busy1_) return true;
  if (keys::read(stage::settings(), keys::touchStateParentScene)) return true;
  if (busy2_) return true;
  return activityBlocksTouch();
}

void ActivityFrame::leaveTo(const std::function<std::shared_ptr<stage::Scene>()>& makeScene,
                            bool storeHandPointer) {
  stage::events().removeAllListeners();
  // Chains also run on the scene's nodes (a tool on its way, a panel sliding): none of them may
  // start a step, or a looping sound that nothing would stop, during the fade.
  stopActionsInTree(*this);
  stopAllEffect();
  // Played after stopAllEffect, which would otherwise cut off the click.
  playEffect("sounds/selection.mp3");
  if (storeHandPointer) keys::write(stage::settings(), keys::HandPointerPosition, 2);
  // Built only now: the new scene registers its listeners while it is built.
  runScene(makeScene());
}

// Home is tested before next, and a hit on either returns before the activity sees the touch.
bool ActivityFrame::onTouchBegan(const stage::Touch& touch) {
  if (touchIsGated()) return false;
  const stage::Vec2 point = convertToNodeSpace(touch.location);
  if (touchEmitter_) {
    touchEmitter_->setPosition(point);
    touchEmitter_->resetSystem();
  }
  if (home_ && home_->boundingBox().containsPoint(point)) {
    leaveTo(createSelectionScene, true);
    return false;
  }
  if (next_ && next_->boundingBox().containsPoint(point)) {
    // Activities follow each other by number: from 3, next opens 4. The number is captured by
    // value because the factory runs later, inside leaveTo.
    const int next = static_cast<int>(activityNumber()) + 1;
    leaveTo([next] { return createActivityScene(next); }, storesHandPointerOnNext());
    return false;
  }
  return activityTouchBegan(point, touch);
}

// The gate is not asked again here or in onTouchEnded; it is checked when a touch begins.
void ActivityFrame::onTouchMoved(const stage::Touch& touch) {
  const stage::Vec2 point = convertToNodeSpace(touch.location);
  if (touchEmitter_) touchEmitter_->setPosition(point);
  activityTouchMoved(point, touch);
}

void ActivityFrame::onTouchEnded(const stage::Touch& touch) {
  if (touchEmitter_) touchEmitter_->stopSystem();
  activityTouchEnded(convertToNodeSpace(touch.location), touch);
}

// A cancelled touch is handled as a lifted finger, so the activity's end-of-touch code must cope
// with both.
void ActivityFrame::onTouchCancelled(const stage::Touch& touch) {
  onTouchEnded(touch);
  if (touchEmitter_) touchEmitter_->stopSystem();
}

// --- level end -----------------------------------------------------------------------------------

void ActivityFrame::showLevelEndOverlay() {
  playEffect("sounds/star-particles-2.mp3");
  playEffect("congratulation.mp3");
  playEffect("completion.mp3");
  // Hands over the tree init loaded, so the pictures are already there when the overlay appears.
  auto overlay =
      LevelUp::createLevelUp(nullptr, this, activityNumber(), std::move(levelUpPictures_));
  if (!overlay) return;
  // Order 20 puts the overlay above the top bar (1) and the emitters (5 to 7) but below the exit
  // menu (100).
  levelUp_ = add(overlay, 20);
  if (endsTheGame()) {
    levelUp_->showGameEnd();
  } else {
    levelUp_->showLevelEnd();
  }
  // Scaled to nothing rather than hidden: onTouchBegan tests the bounding box and not visibility,
  // so an invisible button would still react.
  if (next_) next_->setScale(0);
  if (home_) home_->setScale(0);
}

// --- decoration grids ----------------------------------------------------------------------------

void ActivityFrame::gridFun() {
  showGrid(grid_);
}
void ActivityFrame::gridFunOut() {
  grid_.hide();
}
void ActivityFrame::gridFun1() {
  showGrid(grid1_);
}
void ActivityFrame::gridFunOut1() {
  grid1_.hide();
}
// Returns true only if an arrow took the touch, so the caller can go on testing otherwise. Hidden
// arrows don't count, and up wins where both are hit. The grid is shown again after the page has
// changed.
bool ActivityFrame::turnGridPage(DecorationGrid& grid, stage::Vec2 point) {
  const bool up = grid.up && grid.up->isVisible() && hits(grid.up, point);
  const bool down = !up && grid.down && grid.down->isVisible() && hits(grid.down, point);
  if (!up && !down) return false;
  if (up) {
    gridPageUp();
  } else {
    gridPageDown();
  }
  playEffect("sounds/selection.mp3");
  showGrid(grid);
  return true;
}

// Wraps from the last page, kPages - 1, to 0. gridPage_ is a single counter, so a turn in one grid
// also moves the page of the other.
void ActivityFrame::gridPageUp() {
  gridPage_ = (gridPage_ + 1) % kPages;
}
// Page 0 is handled apart because 0 - 1 would give -1, which is no page; it wraps to kPages - 1.
void ActivityFrame::gridPageDown() {
  gridPage_ = gridPage_ == 0 ? kPages - 1 : gridPage_ - 1;
}
