// GamePlaySceneSelection: the village hub between the main menu and the six activities. Water,
// two fountains and the houses move in loops, a cat and a child are animated frame by frame;
// each of the six houses opens its activity and the back button returns to the main menu.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "ads/load_ad.h"
#include "stage/events.h"

namespace stage {
class ParticleEmitter;
class Timeline;
}  // namespace stage

class exitMenu;

class GamePlaySceneSelection : public loadAd {
 public:
  std::string typeName() const override { return "GamePlaySceneSelection"; }

  bool init() override;
  void onEnter() override;

  bool onTouchBegan(const stage::Touch& touch);
  void onTouchMoved(const stage::Touch& touch);
  void onTouchEnded(const stage::Touch& touch);
  void onTouchCancelled(const stage::Touch& touch);

  // Which of houses 4 to 6 has been chosen (1, 2 or 3), 0 while none.
  int chosen() const { return chosen_; }

  static constexpr int kHouses = 6;

 private:
  bool touchIsGated() const;
  // Removes every listener, stops actions and effects, clicks, and fades to the scene `create`
  // builds.
  void leaveTo(const std::function<std::shared_ptr<stage::Scene>()>& create);

  std::shared_ptr<stage::Node> pendingRoot_;
  stage::Node* root_ = nullptr;
  stage::Timeline* rootTimeline_ = nullptr;
  stage::Node* water_ = nullptr;
  stage::Node* fountain1_ = nullptr;
  stage::Node* fountain2_ = nullptr;
  stage::Node* houses_ = nullptr;
  std::array<stage::Node*, kHouses> homes_{};
  stage::Node* cat_ = nullptr;
  stage::Node* kid_ = nullptr;
  stage::Node* back_ = nullptr;

  // Built with the scene, added when it enters.
  std::vector<std::shared_ptr<stage::ParticleEmitter>> pendingEmitters_;
  std::vector<stage::ParticleEmitter*> emitters_;
  stage::ParticleEmitter* touchEmitter_ = nullptr;
  stage::ParticleEmitter* trailEmitter_ = nullptr;

  stage::ListenerId touchListener_ = 0;
  exitMenu* exitMenu_ = nullptr;

  bool busy1_ = false;
  bool busy2_ = false;
  int chosen_ = 0;
};
