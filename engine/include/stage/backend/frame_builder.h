// Walks the stage once a frame and makes the list of quads every renderer draws (frame.h).
//
// The frame is `root` in the engine's draw order (draw_order.h), visible nodes only, stretched
// from the design area to the whole output (exact fit; design y points up, output y down), then
// the black overlay of the fade. Sprites with a picture are one quad each: their world transform
// (rotation and mirroring included), their cascaded opacity and tint, their horizontal flip.
// Particle emitters are one quad per particle (particleCorners()), of their picture or else the
// soft dot, blended additively or normally as their file says, each particle's colour times the
// emitter's opacity. Nodes of opacity 0 and particles that come out fully transparent are left
// out, and so is every quad wholly off the output or flat.
//
// Decided here, once for every renderer:
// - A picture of one colour is a fill of that colour: never uploaded, never sampled.
// - An opaque picture (or fill) drawn fully opaque is a copy (QuadBlend::Copy).
// - Nothing under an opaque backdrop that covers every pixel of the output is drawn: the list
//   starts at the last such sprite (upright, over every pixel's centre, so that its edges rounded
//   to the nearest pixel lie on or beyond the output's), and the clear colour does not show.
// - A picture that cannot be decoded or uploaded is not drawn (a particle's falls back to the
//   dot).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "stage/backend/frame.h"
#include "stage/geometry.h"

namespace stage {

class Node;
class ParticleEmitter;
class RendererUpload;
class SceneRunner;
class Sprite;
class Texture;
struct PixelPlacement;

class FrameBuilder {
 public:
  // What the builder asks of the renderer it builds a frame for.
  class Uploads {
   public:
    // The renderer's upload of `texture`, made now when it has none: pixelsToUpload()
    // (upload_slot.h) decodes the picture first, so afterwards the texture knows whether it is
    // of one colour and whether it is opaque. Null when there is nothing to draw it from (it
    // cannot be decoded or uploaded, or it is of one colour).
    virtual const RendererUpload* uploadFor(const std::shared_ptr<Texture>& texture) = 0;

   protected:
    ~Uploads() = default;
  };

  // The frame of `root` (may be null) on a width × height output, stretched from `designSize`,
  // with a fade overlay of opacity `fade` (0 = none). The list is this object's, valid until the
  // next build(). An output or a design area without size gives a frame of no quads.
  const Frame& build(Node* root, Size designSize, uint8_t fade, int width, int height,
                     Uploads& uploads);
  // The runner's current frame: the scene it shows now (sceneToDraw()) and its fade.
  const Frame& build(const SceneRunner& runner, int width, int height, Uploads& uploads);

 private:
  // The index in order_ of the last sprite that hides the whole output, from which the frame
  // starts; order_.size() when there is none.
  size_t lastCover(Uploads& uploads) const;
  void addSprite(Sprite& sprite, const PixelPlacement& at, Uploads& uploads);
  void addEmitter(ParticleEmitter& emitter, const PixelPlacement& at, Uploads& uploads);
  // Appends `quad` unless it misses the output or is flat.
  void add(const FrameQuad& quad);
  PixelPlacement placementOf(const Node& node) const;

  Frame frame_;
  std::vector<Node*> order_;
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;
};

}  // namespace stage
