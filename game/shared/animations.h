// Animations: the base of every scene and overlay. It changes scenes, holds the shared touch gate
// ("touchState") and runs the ready-made action chains the scenes put on their nodes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ads/load_banner.h"
#include "shared/music.h"

namespace stage {
class Scene;
class Sprite;
}  // namespace stage

class PixelCollision;

class Animations : public loadBanner {
 public:
  // Opens the touch gate, builds the sound state (which applies the stored music volume) and
  // fetches the pixel tester.
  Animations();
  ~Animations() override;
  std::string typeName() const override { return "Animations"; }

  // Replaces the running scene through the 0.5 s fade. An exit panel that was up goes with the
  // old scene: "touchStateParentScene" and "statusExit" are cleared before the new scene enters.
  void runScene(std::shared_ptr<stage::Scene> scene);
  void runWithInterScene(std::shared_ptr<stage::Scene> scene);

  void enableSceneTouch();
  void disableSceneTouch();
  bool isSceneTouchEnable() const;

  // Forever: bounce-in-out of (delay t, scale to s1 in t, delay t, scale to s2 in t).
  void scaleUpDown(stage::Node* node, float t, float s1, float s2);
  // Forever: exponential-in-out of (move by (dx, dy) in t, move back in t).
  void shakeNodeEase(stage::Node* node, float dx, float dy, float t);
  // Frames "<prefix><i>.png", i ascending (descending when `reverse`), `delay` each, repeated
  // `repeat` times (unsigned: −1 plays for the life of the scene); the last frame stays.
  void playAnimation(stage::Node* node, int count, const std::string& prefix, float delay,
                     uint32_t repeat, bool reverse);

  // Helpers no scene calls today.
  void shakeNode(stage::Node* node, float dx, float dy, float t);
  void reSetNode(stage::Node* node);
  void eyeBlink(stage::Node* node, float hold);
  void removeNodeFromScreen(stage::Node* node, float delay);
  void changeTexture(stage::Sprite* sprite, const std::string& file);
  bool checkCollosion(stage::Node* a, stage::Node* b) const;
  stage::Rect getChildRect(stage::Node* parent, stage::Node* child) const;
  bool isPixelTransparentAtLocation(stage::Vec2 point, stage::Sprite* sprite) const;
  // A random opaque point of the sprite's box; after kRandomPointTries misses, the box centre.
  stage::Vec2 randomPoint(stage::Sprite* sprite);
  void randomSparkle(stage::Node* sparkle);
  void randomSparkleOnSprite(stage::Node* sparkle, stage::Sprite* target);
  void playRandomExpression(stage::Node* layer);
  int getQuardent(stage::Vec2 a, stage::Vec2 b) const;
  void iMover(float k, stage::Node* node, stage::Vec2 rest, stage::Vec2 target);
  float getAngle(stage::Vec2 point) const;

  static constexpr int kRandomPointTries = 100;

 protected:
  Music& soundState() { return soundState_; }

 private:
  bool gateOpened_;  // first member: the gate opens before the sound state is built
  Music soundState_;
  PixelCollision* pixelTester_;
};
