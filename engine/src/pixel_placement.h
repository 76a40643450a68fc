// Where a node's points land on a renderer's output in pixels: its world transform followed by
// the design area stretched to the output (exact fit), y flipped (output rows run top to bottom,
// design y points up). The frame builder places every quad's corners with it.
#pragma once

#include "stage/geometry.h"

namespace stage {

struct PixelPlacement {
  float a, b, c, d, tx, ty;

  // `scaleX`, `scaleY`: output pixels per design unit; `outputHeight` in pixels.
  PixelPlacement(const AffineTransform& world, float scaleX, float scaleY, float outputHeight)
      : a(world.a * scaleX),
        b(-world.b * scaleY),
        c(world.c * scaleX),
        d(-world.d * scaleY),
        tx(world.tx * scaleX),
        ty(outputHeight - world.ty * scaleY) {}

  // The output pixel of the node-space point (x, y).
  Vec2 apply(float x, float y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
};

}  // namespace stage
