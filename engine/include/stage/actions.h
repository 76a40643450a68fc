// The standard actions, as factories returning owned actions that Node::runAction takes.
// Times are seconds, positions design units in the parent's space, angles degrees clockwise,
// opacity 0–255. Every finite action may be wrapped by `ease`, a whole sequence included.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "stage/action.h"
#include "stage/ease.h"
#include "stage/geometry.h"

namespace stage {

// Waits `seconds`.
FiniteActionPtr delayTime(double seconds);
// Calls `fn` once when reached (instant).
FiniteActionPtr callFunc(std::function<void()> fn);
// Runs the actions one after another; the leftover of each goes to the next in the same step.
FiniteActionPtr sequence(std::vector<FiniteActionPtr> actions);
// Runs the actions together; lasts as long as the longest.
FiniteActionPtr spawn(std::vector<FiniteActionPtr> actions);
// Runs `action` `times` times (unsigned: UINT32_MAX plays for the life of any scene).
FiniteActionPtr repeat(FiniteActionPtr action, uint32_t times);
// Runs `action` again and again; never done. An action of zero duration runs once per step.
ActionPtr repeatForever(FiniteActionPtr action);

FiniteActionPtr moveTo(double seconds, Vec2 position);
FiniteActionPtr moveBy(double seconds, Vec2 delta);
FiniteActionPtr scaleTo(double seconds, float scale);
FiniteActionPtr scaleTo(double seconds, float scaleX, float scaleY);
FiniteActionPtr rotateBy(double seconds, float degrees);
FiniteActionPtr rotateTo(double seconds, float degrees);
FiniteActionPtr fadeIn(double seconds);
FiniteActionPtr fadeOut(double seconds);
FiniteActionPtr fadeTo(double seconds, uint8_t opacity);
FiniteActionPtr tintTo(double seconds, Color3B color);

// Instants.
FiniteActionPtr show();
FiniteActionPtr hide();
FiniteActionPtr place(Vec2 position);
// Removes the target from its parent (safe: the scheduler holds the node while stepping it).
FiniteActionPtr removeSelf();

// Shows the pictures in order on a sprite target, each for `frameDelay` seconds, `loops` times;
// the sprite keeps the last picture shown when it ends. On a target that is not a sprite it only
// waits. Pictures are file names resolved by the texture cache.
FiniteActionPtr animate(std::vector<std::string> pictures, double frameDelay, uint32_t loops = 1);

// Wraps `action` in an easing curve.
FiniteActionPtr ease(Ease curve, FiniteActionPtr action);

// Builds a vector from move-only actions: seq(a, b, c) reads like the chain it runs.
template <typename... A>
std::vector<FiniteActionPtr> actionList(A&&... actions) {
  std::vector<FiniteActionPtr> list;
  list.reserve(sizeof...(A));
  (list.push_back(std::forward<A>(actions)), ...);
  return list;
}
template <typename... A>
FiniteActionPtr seq(A&&... actions) {
  return sequence(actionList(std::forward<A>(actions)...));
}
template <typename... A>
FiniteActionPtr together(A&&... actions) {
  return spawn(actionList(std::forward<A>(actions)...));
}

}  // namespace stage
