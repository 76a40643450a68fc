// MainMenu: the title screen. An animated title and mother, the play button that opens the
// village hub, the more-apps and rate-us store links, the sound toggle and the promotion overlay
// (mainAd) with the privacy notice and the menu's own exit panel. It starts the background music
// and keeps rescaling itself for a while once the banner has arrived.
#pragma once

#include <memory>

#include "ads/load_ad.h"
#include "stage/events.h"

namespace stage {
class ParticleEmitter;
class Timeline;
}  // namespace stage

class mainAd;

class MainMenu : public loadAd {
 public:
  // A scene with a physics world holding a new menu layer.
  static std::shared_ptr<stage::Scene> createScene();
  std::string typeName() const override { return "MainMenu"; }

  bool init() override;
  void onEnter() override;
  void onEnterTransitionDidFinish() override;

  // The banner poll, every 0.2 s under "collectDataKey1": once the banner height is known the
  // menu squeezes itself again and stops polling 8 s later.
  void collectAdsStatus(float dt);

  bool onTouchBegan(const stage::Touch& touch);
  void onTouchMoved(const stage::Touch& touch);
  void onTouchEnded(const stage::Touch& touch);
  void onTouchCancelled(const stage::Touch& touch);

  bool playReady() const { return playReady_; }
  int bannerChecks() const { return bannerChecks_; }

  static constexpr const char* kPollKey = "collectDataKey1";

 private:
  void stopEmitters();
  void restartEmittersAt(stage::Vec2 point);
  void startWelcome();

  // The tree of "main.csb", built with the menu and added when it enters.
  std::shared_ptr<stage::Node> pendingRoot_;
  stage::Node* root_ = nullptr;
  stage::Timeline* rootTimeline_ = nullptr;
  stage::Node* title_ = nullptr;
  stage::Node* moreApps_ = nullptr;
  stage::Node* play_ = nullptr;
  stage::Node* rateUs_ = nullptr;
  stage::Node* mother_ = nullptr;
  stage::Timeline* titleTimeline_ = nullptr;
  stage::Timeline* moreAppsTimeline_ = nullptr;
  stage::Timeline* playTimeline_ = nullptr;
  stage::Timeline* rateUsTimeline_ = nullptr;
  stage::Timeline* motherTimeline_ = nullptr;

  mainAd* overlay_ = nullptr;
  std::shared_ptr<stage::ParticleEmitter> pendingTouchEmitter_;
  stage::ParticleEmitter* touchEmitter_ = nullptr;
  stage::ParticleEmitter* trailEmitter_ = nullptr;
  stage::ParticleEmitter* burstEmitter_ = nullptr;
  stage::ListenerId touchListener_ = 0;

  bool playReady_ = false;  // the play button reacts only once the welcome has started
  bool adShowing_ = false;  // "isAdShowing" as read by the last touch
  int bannerChecks_ = 0;    // banner rescales, for the log only
};
