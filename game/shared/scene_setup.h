// Steps that every full-screen scene of the game takes when it is built.
#pragma once

#include "stage/engine.h"
#include "stage/event_dispatcher.h"

namespace stage {
class Node;
class Sprite;
}  // namespace stage

// Switches the device accelerometer on and registers an acceleration listener that does nothing.
void listenToAccelerometer(stage::Node* layer);

// Registers a swallowing single-touch listener with `layer`'s scene-graph priority, bound to its
// onTouchBegan / onTouchMoved / onTouchEnded / onTouchCancelled handlers.
template <typename Layer>
stage::ListenerId listenToTouches(Layer* layer) {
  stage::TouchListener touch;
  touch.swallowTouches = true;
  touch.onTouchBegan = [layer](const stage::Touch& t) { return layer->onTouchBegan(t); };
  touch.onTouchMoved = [layer](const stage::Touch& t) { layer->onTouchMoved(t); };
  touch.onTouchEnded = [layer](const stage::Touch& t) { layer->onTouchEnded(t); };
  touch.onTouchCancelled = [layer](const stage::Touch& t) { layer->onTouchCancelled(t); };
  return stage::events().addTouchListener(touch, layer);
}

// The black band above the top edge of the design area: "black.png" with anchor (0, 0) at
// (0, 640), scaled 9.8 × 10, at z-order 20.
stage::Sprite* addBlackBand(stage::Node* layer);
