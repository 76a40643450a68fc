// A frame as the renderers draw it: a list of quads in drawing order, in output pixels, made by
// the frame builder (frame_builder.h). Every renderer draws the same list, so what is drawn, in
// what order and how (a fill or a picture, a copy or a blend) is decided once, there.
#pragma once

#include <cstdint>
#include <vector>

#include "stage/geometry.h"

namespace stage {

class RendererUpload;

// How a quad meets what is below it. Copy: it replaces it (an opaque picture drawn fully
// opaque; blending would give the same pixels); Normal: source over (straight alpha); Add: the
// source's colour times its alpha is added (glowing particles), the output's alpha stays.
enum class QuadBlend : uint8_t { Copy, Normal, Add };

struct FrameQuad {
  // What the quad shows: a picture (the renderer's upload of it), one colour, or the particles'
  // soft dot (particleDot(), which each renderer keeps itself).
  enum class Source : uint8_t { Picture, Fill, Dot };
  // What the quad stands for: a sprite, one particle of an emitter, or the fade's black overlay.
  enum class Kind : uint8_t { Sprite, Particle, Fade };

  // The picture's top-left, top-right, bottom-left and bottom-right corners in output pixels:
  // (0, 0) is the output's top-left corner, y runs down.
  Vec2 corners[4];
  // The picture's texture coordinates (0..1) at the left and right corners, and at the top and
  // bottom ones; swapped for a picture drawn flipped.
  float u0 = 0.0f, u1 = 1.0f, v0 = 0.0f, v1 = 1.0f;
  Source source = Source::Fill;
  Kind kind = Kind::Sprite;
  QuadBlend blend = QuadBlend::Normal;
  // With Source::Picture: the upload the renderer's FrameBuilder::Uploads gave for it.
  const RendererUpload* picture = nullptr;
  // With Source::Fill: the colour (straight alpha).
  Color4B fill{0, 0, 0, 0};
  // What the picture or the fill is multiplied by: the tint in red, green and blue, the
  // cascaded opacity in alpha (0..255 meaning 0..1).
  Color4B color{255, 255, 255, 255};
};

struct Frame {
  // The output, in pixels.
  int width = 0;
  int height = 0;
  // The quads in drawing order; none of them misses the output or is flat.
  std::vector<FrameQuad> quads;
  // Whether the clear colour shows under the quads: false when the first quad is an opaque
  // picture or fill covering every pixel of the output (what would lie under it is left out).
  bool clearShows = true;
};

}  // namespace stage
