// ParentalGate: the grown-ups' check in front of everything that leaves the game (a store page, a
// web page, another app). Put over the running scene, it asks for a number written in words
// ("Tap the number fourteen") among three numbers in digits, all drawn from the game's random
// stream. The right number opens the address; a wrong one, the cross or the back key close the
// gate and open nothing; any other touch does nothing.
//
// While it is up the gate claims every touch before any scene or overlay hears it, stores
// "touchStateParentScene" (as the exit menu does, for the scenes that read it) and the exit
// panels leave the back key to it. The scene's own timers, chains and polls run on below it.
//
// Whether the game's URLs go through a gate is a build setting: see openOutsideUrl.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "shared/animations.h"
#include "shared/music.h"
#include "stage/events.h"

namespace stage {
class Timeline;
}  // namespace stage

class ParentalGate : public Animations, public Music {
 public:
  // The numbers the gate asks for, both included; the content pack has a question picture
  // ("parentalGate/ask<n>.png") and a digits picture ("parentalGate/number<n>.png") for each.
  static constexpr int kLowest = 11;
  static constexpr int kHighest = 39;
  static constexpr int kAnswers = 3;
  // The gate's layer sits at this local z in the scene and draws all of its nodes at this global
  // z, above every panel the scenes put up.
  static constexpr int kSceneZ = 1000;
  static constexpr float kGlobalZ = 50;
  // Served before every scene-graph listener, so nothing below the gate hears a touch.
  static constexpr int kTouchPriority = -1;
  // Served after the exit panels' fixed priority 3; they ignore the key while a gate is up.
  static constexpr int kKeyPriority = 4;

  // Puts a gate for `url` over `scene` and returns it; null (and nothing changes) when there is
  // no scene or a gate is already up.
  static ParentalGate* showOver(stage::Scene* scene, const std::string& url);
  // The gate that is up, or null.
  static ParentalGate* current() { return current_; }

  std::string typeName() const override { return "ParentalGate"; }
  ~ParentalGate() override;

  // Loads "parentalGate.csb", draws the question and registers the listeners.
  bool build(const std::string& url);
  void onEnter() override;
  void onExit() override;
  // Claims every touch while the gate is up.
  bool onTouchBegan(const stage::Touch& touch);
  void onKeyReleased(stage::KeyCode code);

  int askedNumber() const { return asked_; }
  // The number shown on answer button `slot` (0 … kAnswers − 1).
  int numberOn(int slot) const { return numbers_.at(static_cast<size_t>(slot)); }
  // The slot whose number is the asked one.
  int rightSlot() const;
  const std::string& url() const { return url_; }
  bool isUp() const { return up_; }

 private:
  // Draws the asked number and two others, all different, and the slot of the right one.
  void drawQuestion();
  // Listeners off and the scene hears touches again; nothing when the gate is down already.
  void takeDown();
  // Takes the gate down and off the scene.
  void close();

  static ParentalGate* current_;

  std::string url_;
  stage::ListenerId touchListener_ = 0;
  stage::ListenerId keyListener_ = 0;
  stage::Node* root_ = nullptr;
  stage::Timeline* timeline_ = nullptr;
  stage::Node* bg_ = nullptr;
  stage::Node* question_ = nullptr;
  stage::Node* cross_ = nullptr;
  std::array<stage::Node*, kAnswers> answers_{};
  std::array<int, kAnswers> numbers_{};
  int asked_ = 0;
  bool up_ = false;
};

// Opens `url` outside the game. In a build with NURSERY_PARENTAL_GATE it first puts a gate over
// the running scene and opens the address only when a grown-up answers it (nothing opens without
// a running scene or while a gate is up); otherwise it opens it at once. Every URL the game opens
// goes through here.
void openOutsideUrl(const std::string& url);
