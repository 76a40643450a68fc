// Input events and listeners, dispatched by the EventDispatcher.
#pragma once

#include <cstdint>
#include <functional>

#include "stage/geometry.h"

namespace stage {

// Key codes the game reacts to.
enum class KeyCode : int {
  Back = 6,       // the device back key; Escape on a desktop
  Backspace = 7,  // Backspace on a desktop
};

struct Touch {
  int id = 0;
  Vec2 location;          // design (GL) coordinates, origin bottom-left
  Vec2 startLocation;     // where the touch began
  Vec2 previousLocation;  // the location of the previous event of this touch
};

struct Acceleration {
  double x = 0, y = 0, z = 0;
  double timestamp = 0;
};

// A single-touch listener. onTouchBegan returns true to claim the touch; only a claimed touch
// gets its moves, end or cancel. A swallowing listener that claims a touch hides it from every
// listener after it.
struct TouchListener {
  std::function<bool(const Touch&)> onTouchBegan;
  std::function<void(const Touch&)> onTouchMoved;
  std::function<void(const Touch&)> onTouchEnded;
  std::function<void(const Touch&)> onTouchCancelled;
  bool swallowTouches = false;
};

struct KeyListener {
  std::function<void(KeyCode)> onKeyPressed;
  std::function<void(KeyCode)> onKeyReleased;
};

struct AccelerationListener {
  std::function<void(const Acceleration&)> onAcceleration;
};

// Identifies a registered listener; 0 is never a valid id.
using ListenerId = uint64_t;

}  // namespace stage
