/*
 * Supplies the moves that scenes and overlays share: changing scenes, opening and closing the
 * touch gate, and putting ready-made action chains on nodes. The gate and exit-panel flags live in
 * the settings store, so all instances see the same values. Endless effects either repeat one
 * action forever or end by calling their own method again, and last until the node's actions are
 * stopped. The remaining helpers compute rectangles, opaque points, quadrants and angles.
 */
#include "shared/animations.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "settings/settings_keys.h"
#include "shared/pixel_collision.h"
#include "stage/actions.h"
#include "stage/engine.h"
#include "stage/log.h"
#include "stage/random.h"
#include "stage/scene.h"
#include "stage/scene_runner.h"
#include "stage/settings_store.h"
#include "stage/sprite.h"

namespace {
// The result is there only so that the call can initialise a member; the store write is what
// counts.
bool openTouchGate() {
  keys::write(stage::settings(), keys::touchState, true);
  return true;
}
}  // namespace

using namespace stage;

// Building any such object, an overlay included, reopens a gate that disableSceneTouch() had
// closed.
Animations::Animations()
    : gateOpened_(openTouchGate()), soundState_(), pixelTester_(PixelCollision::getInstance()) {}

Animations::~Animations() = default;

void Animations::runScene(std::shared_ptr<Scene> scene) {
  // The exit panel, if one was up, leaves with the old scene: the new one starts with it closed.
  SettingsStore& store = settings();
  if (keys::read(store, keys::touchStateParentScene))
    keys::write(store, keys::touchStateParentScene, false);
  if (keys::read(store, keys::statusExit)) keys::write(store, keys::statusExit, false);
  runner().replaceScene(std::move(scene), 0.5);
}

void Animations::runWithInterScene(std::shared_ptr<Scene> scene) {
  runScene(std::move(scene));
}

void Animations::enableSceneTouch() {
  keys::write(settings(), keys::touchState, true);
}
void Animations::disableSceneTouch() {
  keys::write(settings(), keys::touchState, false);
}
bool Animations::isSceneTouchEnable() const {
  return keys::read(settings(), keys::touchState);
}

void Animations::scaleUpDown(Node* node, float t, float s1, float s2) {
  // The easing bends the whole round, pauses included, rather than each scaling. A round lasts 4t,
  // so 2 seconds for t = 0.5.
  node->runAction(repeatForever(
      ease(Ease::BounceInOut, seq(delayTime(t), scaleTo(t, s1), delayTime(t), scaleTo(t, s2)))));
}

void Animations::shakeNodeEase(Node* node, float dx, float dy, float t) {
  // One curve spans both moves, so the node is fastest around the turning point and slow at its
  // starting place.
  node->runAction(
      repeatForever(ease(Ease::ExponentialInOut, seq(moveBy(t, {dx, dy}), moveBy(t, {-dx, -dy})))));
}

void Animations::playAnimation(Node* node, int count, const std::string& prefix, float delay,
                               uint32_t times, bool reverse) {
  std::vector<std::string> frames;
  for (int i = 0; i < count; ++i) {
    // A count of 3 gives numbers 0, 1, 2, or 2, 1, 0 in reverse, without zero padding.
    const int n = reverse ? count - 1 - i : i;
    frames.push_back(prefix + std::to_string(n) + ".png");
  }
  node->runAction(repeat(animate(std::move(frames), delay, 1), times));
}

void Animations::shakeNode(Node* node, float dx, float dy, float t) {
  // The moves are relative, so stopping the action midway leaves the node off its starting place.
  node->runAction(repeatForever(seq(moveBy(t, {dx, dy}), moveBy(t, {-dx, -dy}))));
}

void Animations::reSetNode(Node* node) {
  // Running actions are stopped first, or they could overwrite the tint and scale. Position,
  // rotation and opacity are not restored.
  node->stopAllActions();
  node->runAction(tintTo(0, Color3B::white()));
  node->setScale(1);
}

void Animations::eyeBlink(Node* node, float hold) {
  // The node shows only during the blink: with hold 0.2 a round takes 0.05 + 0.2 + 0.05 + 5 = 5.3
  // seconds.
  node->runAction(repeatForever(seq(fadeIn(0.05), delayTime(hold), fadeOut(0.05), delayTime(5))));
}

void Animations::removeNodeFromScreen(Node* node, float delay) {
  node->stopAllActions();
  // The node ends faded out and parked off to the left but keeps its parent, so reusing it means
  // placing it and fading it in again.
  node->runAction(
      seq(delayTime(delay), together(moveBy(0.5, {500, 0}), fadeOut(0.5)), place({-1000, 960})));
}

void Animations::changeTexture(Sprite* sprite, const std::string& file) {
  sprite->setPicture(file);
}

bool Animations::checkCollosion(Node* a, Node* b) const {
  return a->boundingBox().intersectsRect(b->boundingBox());
}

Rect Animations::getChildRect(Node* parent, Node* child) const {
  const Rect box = child->boundingBox();
  // Only the origin goes through the parent's transform; the size is passed on as it is, so the
  // result suits an unscaled, unrotated parent.
  return {parent->nodeToParentTransform().apply(box.origin), box.size};
}

bool Animations::isPixelTransparentAtLocation(Vec2 point, Sprite* sprite) const {
  return !pixelTester_->collisionWithPoint(sprite, point);
}

Vec2 Animations::randomPoint(Sprite* sprite) {
  for (int attempt = 0; attempt < kRandomPointTries; ++attempt) {
    const long w = static_cast<long>(sprite->contentSize().width);
    const long h = static_cast<long>(sprite->contentSize().height);
    const Vec2 origin = sprite->boundingBox().origin;
    // For a width of 100 the offset runs from -2 to 97, so a draw can land just outside the box;
    // such misses are simply drawn again.
    const float x = origin.x + 3 + static_cast<float>(randomBelow(w) - 5);
    const float y = origin.y + 3 + static_cast<float>(randomBelow(h) - 5);
    if (!isPixelTransparentAtLocation({x, y}, sprite)) return {x, y};
  }
  // The centre is not tested, so this fallback may be a transparent point.
  return sprite->boundingBox().center();
}

void Animations::randomSparkle(Node* sparkle) {
  const Size win = runner().winSize();
  // In a 960 by 640 window x falls in 50 to 909 and y in 75 to 614. Both sides must exceed 100 for
  // the range to be positive.
  const float x = static_cast<float>(randomBelow(static_cast<long>(win.width) - 100) + 50);
  const float y = static_cast<float>(randomBelow(static_cast<long>(win.height) - 100) + 75);
  sparkle->setPosition(x, y);
  // The method calls itself instead of using repeatForever so that each round draws a new place;
  // the jump happens at scale 0, unseen. The callback holds raw pointers, so this object must
  // outlive the chain.
  sparkle->runAction(seq(together(scaleTo(0.2, 1.1f), rotateBy(0.2, 180)), scaleTo(0.2, 0.0f),
                         delayTime(0.2), callFunc([this, sparkle] { randomSparkle(sparkle); })));
}

void Animations::randomSparkleOnSprite(Node* sparkle, Sprite* target) {
  sparkle->setPosition(randomPoint(target));
  // Here `target` must outlive the chain too, as each round reads its box again.
  sparkle->runAction(
      seq(together(scaleTo(0.2, 1.1f), rotateBy(0.2, 180)), scaleTo(0.2, 0.0f), delayTime(0.2),
          callFunc([this, sparkle, target] { randomSparkleOnSprite(sparkle, target); })));
}

void Animations::playRandomExpression(Node* layer) {
  const double wait = static_cast<double>(randomBelow(2));
  // Waits 0 or 1 second, then plays one of four sounds in a third of the cases. The sound number
  // is drawn first, so the generator advances equally either way.
  layer->runAction(seq(delayTime(wait), callFunc([this] {
                         const long n = randomBelow(4);
                         if (randomBelow(3) == 0) {
                           soundState_.playEffect("sounds/ex_" + std::to_string(n) + ".mp3");
                         }
                       })));
}

int Animations::getQuardent(Vec2 a, Vec2 b) const {
  // Gives the quadrant of b as seen from a: (5, -5) seen from (0, 0) is 4. Equal x or equal y
  // gives 0.
  if (a.x < b.x && a.y < b.y) return 1;
  if (a.x > b.x && a.y < b.y) return 2;
  if (a.x > b.x && a.y > b.y) return 3;
  if (a.x < b.x && a.y > b.y) return 4;
  return 0;
}

void Animations::iMover(float k, Node* node, Vec2 rest, Vec2 target) {
  node->stopAllActions();
  const Vec2 w =
      node->parent() ? node->parent()->convertToWorldSpace(node->position()) : node->position();
  logf("animations", "eye position  = %f,%f", w.x, w.y);
  const int q = getQuardent(w, target);
  if (q >= 1 && q <= 4) {
    // The offset from `rest` grows with the target's distance and reaches k at x = 960 or y = 640:
    // with k = 10 and the node at (480, 320), target (960, 640) gives (10, 10). The node itself
    // must not be at x = 960 or y = 640, where the divisor is zero.
    node->setPosition(rest.x + k / (960 - w.x) * (target.x - w.x),
                      rest.y + k / (640 - w.y) * (target.y - w.y));
  } else {
    node->setPosition(w);
  }
  logf("animations", "%d", q);
}

float Animations::getAngle(Vec2 p) const {
  const Size win = runner().winSize();
  const Vec2 c{std::floor(win.width / 2), std::floor(win.height / 2)};
  // Points level with the centre on either axis give 0, which also keeps the division below from a
  // zero divisor.
  if (p.x == c.x || p.y == c.y) return 0;
  const float a =
      static_cast<float>(std::fabs(std::atan((p.y - c.y) / (p.x - c.x))) * 180.0 / M_PI) + 90.0f;
  // For a point on a diagonal a is 135, giving 315 right and above, 405 left and above, 135 left
  // and below, and -135 right and below. Results are not wrapped into 0 to 360.
  if (p.x > c.x && p.y > c.y) return a + 180;
  if (p.x < c.x && p.y > c.y) return 540 - a;
  if (p.x < c.x && p.y < c.y) return a;
  return -a;
}
