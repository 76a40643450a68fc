#include "scenes/front/selection.h"

#include <functional>
#include <string>

#include "ads/exit_menu.h"
#include "bridge/bridge_messages.h"
#include "settings/settings_keys.h"
#include "shared/scene_files.h"
#include "shared/scene_setup.h"
#include "shared/scene_table.h"
#include "stage/engine.h"
#include "stage/event_dispatcher.h"
#include "stage/particle_emitter.h"
#include "stage/settings_store.h"
#include "stage/sprite.h"
#include "stage/texture_cache.h"
#include "stage/timeline.h"

namespace {

constexpr stage::Vec2 kScreenCentre{480, 320};
constexpr stage::Vec2 kBackButton{33, 586};
constexpr stage::Vec2 kSoundButton{33, 520};
constexpr int kEmitterZ = 6;

// Bursts first, then the sparkle under the finger and its trail.
constexpr std::array<const char*, 6> kEmitterFiles = {
    "Armatures/explosion_1.plist", "particles/explosion_2.plist", "particles/bubbleOnStart1.plist",
    "particles/explosion_1.plist", "particles/click_1.plist",     "particles/moveParticle.plist"};
constexpr size_t kTouchEmitter = 4;
constexpr size_t kTrailEmitter = 5;

// A looping piece of the village: the child of the root, its own scene file and the animation
// that loops on it.
struct VillageLoop {
  const char* node;
  const char* file;
  const char* animation;
};
constexpr std::array<VillageLoop, 4> kLoops = {{
    {"water", "water.csb", "water"},
    {"fountain1", "fountain1.csb", "fountain1"},
    {"fountain2", "fountain2.csb", "fountain2"},
    {"houses", "houses.csb", "homeAnim"},
}};

// The frame animations run for the life of the hub.
constexpr uint32_t kForever = static_cast<uint32_t>(-1);
constexpr float kFrameSeconds = 0.2f;
constexpr int kCatFrames = 38;
constexpr int kKidFrames = 9;

// House n (from 1) opens activity n: spa, room cleaning, festival, eating, play time, arts and
// crafts. Houses 4 to 6 also mark themselves as chosen, 1 to 3.
constexpr int kFirstChosenHouse = 4;

}  // namespace

bool GamePlaySceneSelection::init() {
  if (!loadAd::init()) return false;
  stage::textures().removeAll();

  listenToAccelerometer(this);

  touchListener_ = listenToTouches(this);

  addBlackBand(this);

  busy1_ = false;
  busy2_ = false;
  chosen_ = 0;

  for (const char* file : kEmitterFiles) {
    pendingEmitters_.push_back(stage::ParticleEmitter::create(file));
  }

  pendingRoot_ = loadSceneNode("selection.csb");
  root_ = pendingRoot_.get();
  rootTimeline_ = runSceneTimeline(root_, "selection.csb");

  for (const VillageLoop& loop : kLoops) {
    stage::Node* node = root_->require(loop.node);
    playTimeline(runSceneTimeline(node, loop.file), loop.animation, true);
  }
  water_ = root_->require("water");
  fountain1_ = root_->require("fountain1");
  fountain2_ = root_->require("fountain2");
  houses_ = root_->require("houses");
  for (int i = 0; i < kHouses; ++i) {
    homes_[static_cast<size_t>(i)] = houses_->require("home" + std::to_string(i + 1));
  }

  cat_ = root_->require("cat");
  kid_ = root_->require("kid");
  playAnimation(cat_, kCatFrames, "Selection/Cat/", kFrameSeconds, kForever, false);
  playAnimation(kid_, kKidFrames, "Selection/Kids1/", kFrameSeconds, kForever, false);
  return true;
}

void GamePlaySceneSelection::onEnter() {
  SendMessageWithParams(bridge_messages::kCallChartBoostInterAd);

  // The back button leaves the village picture for the layer, above everything in it.
  back_ = root_->require("home_49");
  back_->setPosition(kBackButton);
  if (back_->parent()) addChild(back_->shared_from_this(), 1);

  addSoundButton(kSoundButton, this);

  for (size_t i = 0; i < pendingEmitters_.size(); ++i) {
    std::shared_ptr<stage::ParticleEmitter>& emitter = pendingEmitters_[i];
    if (!emitter) continue;
    emitter->setPosition(kScreenCentre);
    emitter->stopSystem();
    stage::ParticleEmitter* added = add(std::move(emitter), kEmitterZ);
    emitters_.push_back(added);
    if (i == kTouchEmitter) touchEmitter_ = added;
    if (i == kTrailEmitter) trailEmitter_ = added;
  }
  pendingEmitters_.clear();

  addChild(std::move(pendingRoot_), 0);

  if (auto overlay = exitMenu::createExitMenu(nullptr, this)) {
    overlay->setGlobalZOrder(10);
    exitMenu_ = add(overlay, 100);
  }
  setSceneScale(this);
  loadAd::onEnter();
}

bool GamePlaySceneSelection::touchIsGated() const {
  if (!isSceneTouchEnable()) return true;
  if (busy1_) return true;
  if (keys::read(stage::settings(), keys::touchStateParentScene)) return true;
  return busy2_;
}

void GamePlaySceneSelection::leaveTo(const std::function<std::shared_ptr<stage::Scene>()>& create) {
  stage::events().removeAllListeners();
  stopAllActions();
  stopAllEffect();
  playEffect("sounds/selection.mp3");
  // Built only now: the next scene registers its listeners as it is built, after the clean-up.
  if (auto scene = create()) runScene(std::move(scene));
}

bool GamePlaySceneSelection::onTouchBegan(const stage::Touch& touch) {
  if (touchIsGated()) return false;

  const stage::Vec2 point = convertToNodeSpace(touch.location);
  for (stage::ParticleEmitter* emitter : {touchEmitter_, trailEmitter_}) {
    if (!emitter) continue;
    emitter->setPosition(point);
    emitter->resetSystem();
  }

  if (back_->boundingBox().containsPoint(point)) {
    leaveTo(createMainMenuScene);
    return false;
  }

  auto hit = [&](int house) {
    return homes_[static_cast<size_t>(house - 1)]->boundingBox().containsPoint(point);
  };

  // Spa, room cleaning and festival: the first house hit leaves.
  for (int house = 1; house < kFirstChosenHouse; ++house) {
    if (chosen_ == 0 && hit(house)) {
      leaveTo([house] { return createActivityScene(house); });
      return false;
    }
  }
  // Eating, play time, arts and crafts: each marks itself chosen, so no second one can start.
  for (int house = kFirstChosenHouse; house <= kHouses; ++house) {
    if (!busy1_ && chosen_ == 0 && hit(house)) {
      chosen_ = house - kFirstChosenHouse + 1;
      leaveTo([house] { return createActivityScene(house); });
    }
  }
  return chosen_ == 0;
}

void GamePlaySceneSelection::onTouchMoved(const stage::Touch&) {}

void GamePlaySceneSelection::onTouchEnded(const stage::Touch&) {
  if (touchEmitter_) touchEmitter_->stopSystem();
}

void GamePlaySceneSelection::onTouchCancelled(const stage::Touch&) {
  if (touchEmitter_) touchEmitter_->stopSystem();
}
