/*
 * Brings the title screen up in stages: init loads the scene tree and creates the touch emitter,
 * onEnter attaches both and prepares the timelines, and onEnterTransitionDidFinish starts the
 * banner poll and the delayed welcome. The play button stays dead until startWelcome sets
 * playReady_. Touches pass the shared gate and the isAdShowing setting before any button is
 * tested. News of the banner arrives through the settings store, which the poll reads until its
 * run-out ends.
 */
#include "scenes/front/main_menu.h"

#include "ads/main_ad.h"
#include "bridge/bridge_messages.h"
#include "build_settings.h"
#include "settings/settings_keys.h"
#include "shared/parental_gate.h"
#include "shared/scene_files.h"
#include "shared/scene_setup.h"
#include "shared/scene_table.h"
#include "stage/actions.h"
#include "stage/engine.h"
#include "stage/event_dispatcher.h"
#include "stage/log.h"
#include "stage/particle_emitter.h"
#include "stage/scene_runner.h"
#include "stage/settings_store.h"
#include "stage/sprite.h"
#include "stage/texture_cache.h"
#include "stage/timeline.h"

namespace {

constexpr stage::Vec2 kScreenCentre{480, 320};
constexpr stage::Vec2 kSoundButton{927, 580};
constexpr int kEmitterZ = 6;
constexpr int kOverlayZ = 30;

// The edge box is taller than the screen so that bodies may fall in from above it.
constexpr float kEdgeBoxExtraHeight = 200;
constexpr float kEdgeBoxBorder = 3;

constexpr double kPollSeconds = 0.2;
// How long the menu keeps rescaling after it first sees the banner.
constexpr double kPollRunOutSeconds = 8.0;
// From the end of the entry transition to the welcome line.
constexpr double kWelcomeDelay = 1.0;
// The play button: its click, then "let's play", then the hub.
constexpr double kPlayBeat = 0.75;

}  // namespace

std::shared_ptr<stage::Scene> MainMenu::createScene() {
  auto scene = stage::Scene::createWithPhysics();
  // When no layer comes back, the caller still gets a scene, with a physics world and nothing in
  // it.
  if (auto layer = stage::Node::make<MainMenu>()) scene->addChild(layer);
  return scene;
}

bool MainMenu::init() {
  if (!loadAd::init()) return false;
  stage::textures().removeAll();

  keys::write(stage::settings(), keys::sceneTurn, 0);
  playReady_ = false;
  adShowing_ = false;

  const stage::Size visible = stage::runner().visibleSize();
  const stage::Vec2 origin = stage::runner().visibleOrigin();
  auto edges = stage::Node::create();
  // The node takes the middle of the visible area, origin included. With 960 by 640 visible at
  // origin 0,0 it sits at 480,320 and the box measures 960 by 840.
  edges->setPosition(origin.x + visible.width / 2, origin.y + visible.height / 2);
  edges->setPhysicsBody(stage::PhysicsBody::createEdgeBox(
      {visible.width, visible.height + kEdgeBoxExtraHeight}, kEdgeBoxBorder));
  addChild(edges);

  listenToAccelerometer(this);

  touchListener_ = listenToTouches(this);

  // Held by a shared pointer until onEnter attaches it, while the trail below joins the layer at
  // once. Either may be null if its file gives no emitter, hence the checks wherever they are
  // used.
  pendingTouchEmitter_ = stage::ParticleEmitter::create("particles/click.plist");
  if (auto trail = stage::ParticleEmitter::create("particles/moveParticle.plist")) {
    trail->setPosition(kScreenCentre);
    trailEmitter_ = add(trail, kEmitterZ);
    trailEmitter_->stopSystem();
  }

  pendingRoot_ = loadSceneNode("main.csb");
  return true;
}

void MainMenu::onEnter() {
  // With sound on, the music starts again from its beginning at every visit.
  stopbackGroundMusic();
  playbackGroundMusic("sounds/bg.mp3");

  if (pendingTouchEmitter_) {
    pendingTouchEmitter_->setPosition(kScreenCentre);
    touchEmitter_ = add(std::move(pendingTouchEmitter_), kEmitterZ);
    touchEmitter_->stopSystem();
  }

  root_ = add(std::move(pendingRoot_), 0);
  rootTimeline_ = runSceneTimeline(root_, "main.csb");
  addSoundButton(kSoundButton, this);

  // onTouchBegan uses play_, moreApps_ and rateUs_ without a null check, so these names must match
  // children of main.csb.
  title_ = root_->require("title");
  moreApps_ = root_->require("moreApps");
  play_ = root_->require("play");
  rateUs_ = root_->require("rateUs");
  mother_ = root_->require("motherMain");
  titleTimeline_ = runSceneTimeline(title_, "title.csb");
  moreAppsTimeline_ = runSceneTimeline(moreApps_, "moreApps.csb");
  playTimeline_ = runSceneTimeline(play_, "playBtn.csb");
  rateUsTimeline_ = runSceneTimeline(rateUs_, "rateUs.csb");
  motherTimeline_ = runSceneTimeline(mother_, "motherMain.csb");
  // Holds the title on its first frame until "title1" plays after the entry transition.
  titleTimeline_->gotoFrameAndPause(0);

  addBlackBand(this);

  stage::SettingsStore& store = stage::settings();
  keys::write(store, keys::bannerAllowed, true);
  std::shared_ptr<mainAd> overlay = mainAd::createmainAd(nullptr, this);
  // Cleared on entry because onTouchBegan refuses touches while it is true.
  keys::write(store, keys::isAdShowing, false);
  keys::write(store, keys::isOnMain, true);
  SendMessageWithParams(bridge_messages::kHideAd);
  setScaleY(1.0f);
  if (overlay) overlay_ = add(overlay, kOverlayZ);

  setSceneScale(this);
  loadAd::onEnter();
}

void MainMenu::onEnterTransitionDidFinish() {
  loadAd::onEnterTransitionDidFinish();
  // Checks once right away, so a banner that is already known need not wait for the first 0.2 s
  // tick. The argument is ignored.
  collectAdsStatus(1.0f);
  schedule([this](float dt) { collectAdsStatus(dt); }, kPollSeconds, kPollKey);
  playTimeline(titleTimeline_, "title1", false);
  runAction(
      stage::seq(stage::delayTime(kWelcomeDelay), stage::callFunc([this] { startWelcome(); })));

  if (auto burst = stage::ParticleEmitter::create("particles/itemExplosion.plist")) {
    burst->setPosition(kScreenCentre);
    burstEmitter_ = add(burst, kEmitterZ);
    burstEmitter_->stopSystem();
  }
}

// Runs about 1 s after the transition and makes the play button live. The title moves from its
// single "title1" run to the looping "title2" on the same timeline.
void MainMenu::startWelcome() {
  playEffect("sounds/welcome.mp3");
  playReady_ = true;
  playTimeline(rootTimeline_, "mainAnim", true);
  playTimeline(titleTimeline_, "title2", true);
  playTimeline(playTimeline_, "playBtnAnim", true);
  playTimeline(moreAppsTimeline_, "moreAppsAnim", true);
  playTimeline(rateUsTimeline_, "rateUsAnim", true);
}

// The scaleY key is a flag here, not a factor: until it is true a tick does nothing and the poll
// goes on. If it is set at the first call, the rescaling repeats for about 8 s, some 40 ticks at
// 0.2 s.
void MainMenu::collectAdsStatus(float) {
  if (!keys::read(stage::settings(), keys::scaleY)) return;
  ++bannerChecks_;
  stage::logf("menu", "adloaded cal %i ", bannerChecks_);
  setSceneScale(this);
  // Every tick that sees the banner starts its own run-out; the first one to end stops the poll.
  runAction(stage::seq(stage::delayTime(kPollRunOutSeconds),
                       stage::callFunc([this] { unschedule(kPollKey); })));
}

void MainMenu::stopEmitters() {
  if (touchEmitter_) touchEmitter_->stopSystem();
  if (trailEmitter_) trailEmitter_->stopSystem();
}

// Restarts both emitters at the finger, since they sit stopped between touches.
void MainMenu::restartEmittersAt(stage::Vec2 point) {
  for (stage::ParticleEmitter* emitter : {touchEmitter_, trailEmitter_}) {
    if (!emitter) continue;
    emitter->resetSystem();
    emitter->setPosition(point);
  }
}

// Returns false to decline the touch while the gate is shut or an overlay ad is open; otherwise it
// claims the touch even when no button was hit.
bool MainMenu::onTouchBegan(const stage::Touch& touch) {
  adShowing_ = keys::read(stage::settings(), keys::isAdShowing);
  if (!isSceneTouchEnable() || adShowing_) return false;

  // The layer may have been rescaled for the banner, so the touch is turned into the layer's own
  // coordinates before it is compared with button bounds.
  const stage::Vec2 point = convertToNodeSpace(touch.location);
  restartEmittersAt(point);
  stage::logf("menu", "touchLoactionX %f \ntouchLocationY %f \n", static_cast<double>(point.x),
              static_cast<double>(point.y));

  if (rateUs_->boundingBox().containsPoint(point)) {
    stopAllEffect();
    playEffect("sounds/selection.mp3");
    openOutsideUrl(build_settings::kRateUrl);
  }

  // Clearing playReady_, removing the listeners and shutting the gate keep a second tap from
  // starting another transition. The emitters are stopped by hand because onTouchEnded can't be
  // counted on once the listeners are gone. The click sounds at 0 s, "let's play" at 0.75 s, and
  // the hub is built and run at 1.5 s.
  if (playReady_ && play_->boundingBox().containsPoint(point)) {
    stopEmitters();
    playReady_ = false;
    stopAllEffect();
    playEffect("sounds/playBtn.mp3");
    stage::events().removeAllListeners();
    disableSceneTouch();
    runAction(stage::seq(stage::delayTime(kPlayBeat), stage::callFunc([this] {
                           stopAllEffect();
                           playEffect("sounds/letsPlay.mp3");
                         }),
                         stage::delayTime(kPlayBeat),
                         stage::callFunc([this] { runScene(createSelectionScene()); })));
    return true;
  }

  if (moreApps_->boundingBox().containsPoint(point)) {
    stopAllEffect();
    playEffect("sounds/selection.mp3");
    stopEmitters();
    openOutsideUrl(build_settings::kMoreAppsUrl);
  }
  return true;
}

void MainMenu::onTouchMoved(const stage::Touch&) {}

void MainMenu::onTouchEnded(const stage::Touch&) {
  stopEmitters();
}

void MainMenu::onTouchCancelled(const stage::Touch&) {
  stopEmitters();
}
