// PixelCollision: the process-wide pixel hit tester. It reads the decoded picture of a sprite and
// tells whether the pixel under a point is opaque.
#pragma once

#include "stage/geometry.h"

namespace stage {
class Sprite;
}

class PixelCollision {
 public:
  static PixelCollision* getInstance();
  // Whether the sprite's pixel under `worldPoint` (design space) has a non-zero alpha; false
  // outside the sprite or when its picture has no pixels.
  bool collisionWithPoint(stage::Sprite* sprite, stage::Vec2 worldPoint) const;
};
