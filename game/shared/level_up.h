// LevelUp: the overlay that closes an activity. It plays its celebration, then offers home,
// next and replay. It also owns the activity numbering used to move between activities.
#pragma once

#include <cstdint>

#include "shared/animations.h"
#include "shared/music.h"
#include "stage/events.h"

namespace stage {
class Menu;
class Timeline;
}  // namespace stage

class LevelUp : public Animations, public Music {
 public:
  // The overlay for activity `level` on `layer`, or null when its build fails. `tree`, when
  // given, is "levelUp.csb" loaded ahead (its pictures decoded while the activity came in); else
  // the file is loaded now.
  static std::shared_ptr<LevelUp> createLevelUp(stage::Menu* menu, stage::Node* layer,
                                                uint32_t level,
                                                std::shared_ptr<stage::Node> tree = nullptr);
  std::string typeName() const override { return "LevelUp"; }

  virtual bool build(stage::Menu* menu, stage::Node* layer, uint32_t level);
  void onEnterTransitionDidFinish() override {}
  bool onTouchBegan(const stage::Touch& touch);

  // The celebration of an ordinary activity: completion sound, "ani1", buttons after 1.67 s.
  void showLevelEnd();
  // The celebration of the last activity: "ani2", buttons after 1.17 s.
  void showGameEnd();
  // Replaces the running scene with a new scene of activity n (7 = the selection hub); any
  // other number does nothing.
  void runSceneNumber(uint32_t n);

  bool isEnabled() const { return enabled_; }

 private:
  void celebrate(const char* animation, double seconds);

  std::shared_ptr<stage::Node> loadedAhead_;  // the tree createLevelUp was given, until build
  stage::ListenerId touchListener_ = 0;
  stage::Node* parentLayer_ = nullptr;
  uint32_t level_ = 0;
  stage::Node* root_ = nullptr;
  stage::Timeline* timeline_ = nullptr;
  stage::Node* bg_ = nullptr;
  stage::Node* home_ = nullptr;
  stage::Node* next_ = nullptr;
  stage::Node* replay_ = nullptr;
  bool enabled_ = false;
};
