// Draws the running stage into a memory canvas with no graphics library: the desktop's offscreen
// pictures (screenshots, contact sheets, the renderers' comparison tests) and its benchmarks.
//
// The picture is the other renderers': the scene the runner shows now (sceneToDraw()) in the
// engine's draw order, visible nodes only; sprites as textured quads (world transform with
// rotation and mirroring, cascaded opacity, colour tint, flip), particle emitters as one quad per
// particle (their picture, else a soft dot; additive or normal blending), then the black overlay
// of a fade. The design area is stretched to the whole canvas (exact fit); design y points up.
// Pictures are sampled bilinearly with their edges clamped, as a GPU does.
//
// How it stays fast: an upright quad covers whole pixels (its edges rounded to the nearest) and
// is drawn row by row from the picture itself or from a copy made at its drawn size (see
// soft_picture.h); only turned quads are sampled pixel by pixel. An opaque picture drawn fully
// opaque is copied without blending; a picture of one uniform colour is filled, never
// uploaded. Nothing under an opaque backdrop that covers the whole canvas is drawn, nor is the
// canvas cleared then. Rows are composited four pixels at a time where the machine has SSE2.
//
// Only what changed is drawn again: each frame's quads (the clear colour and the fade's overlay
// among them) are compared with the last frame's (damage.h), and only the canvas's rectangles
// where they differ are cleared and drawn, every quad clipped to them; a still scene costs
// almost nothing, a sponge moving over it the pixels it crosses. The canvas must therefore hold
// what this renderer drew last: after anything else writes to it, call invalidate(). What is
// drawn is the same, pixel for pixel, as when the whole canvas is drawn.
//
// Pictures are decoded and uploaded ahead: the texture cache's new pictures (a scene being built,
// or fading in) are decoded on a thread of the renderer's own (picture_decoder.h), started once
// the frame that found them is shown (frameShown()), and each draw() first uploads those decoded
// since, for at most kPrepareAheadSeconds; a picture not
// prepared by its first drawn frame is prepared then. The upload lives in the
// texture's backend slot, so a texture the cache drops frees it too; the decoded pixels are then
// freed unless a pixel hit test asked for them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "canvas_spans.h"
#include "damage.h"
#include "stage/geometry.h"
#include "stage/picture_decoder.h"
#include "stage/texture_cache.h"

namespace stage {
class Node;
class SceneRunner;
class Sprite;
class ParticleEmitter;
struct PixelPlacement;
}  // namespace stage

namespace stage::soft {

class Picture;

class Renderer {
 public:
  // `canvas`'s pixels are not owned and must outlive this object.
  explicit Renderer(Canvas canvas);
  // Releases the uploads it made that are still attached to a live texture.
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Prepares new pictures ahead, clears the canvas and draws the runner's current frame.
  void draw(const SceneRunner& runner);
  // As draw() without preparing ahead, for any tree: `root` (may be null) in draw order,
  // stretched from `designSize`, then a black overlay of opacity `fade` (0 = none).
  void drawTree(Node* root, Size designSize, uint8_t fade);

  // The colour the canvas is cleared to (black by default).
  void setClearColor(Color3B color) { clear_ = color; }
  // The canvas no longer holds the last frame drawn: the next one is drawn whole.
  void invalidate() { lastKnown_ = false; }

  struct FrameStats {
    int quads = 0;          // sprites and particles drawn (where the frame changed)
    int sampled = 0;        // of those, quads sampled pixel by pixel (turned, or a new size)
    int uploads = 0;        // pictures uploaded during the frame
    int preparedAhead = 0;  // pictures decoded and uploaded ahead by the last draw()
    long redrawn = 0;       // pixels drawn again: where the frame differs from the last one
  };
  const FrameStats& lastFrame() const { return stats_; }
  // Call once the frame is shown, before idling until the next: the decoding thread starts on
  // the new pictures the frame found, so that its work falls between frames (else it starts at
  // the next draw()).
  void frameShown() { decoder_.startDecoding(); }
  // Waits until the pictures handed to the decoding thread so far are decoded (tests).
  void finishDecoding() { decoder_.waitIdle(); }
  // Pictures handed to the decoding thread and not uploaded yet.
  size_t decodingPending() const { return decoder_.pending(); }

 private:
  struct Quad;
  struct Drawn;

  void prepareAhead();
  // Clears the output and draws `root` (stats_ already reset for the frame).
  void drawFrame(Node* root, Size designSize, uint8_t fade);
  bool ownsUpload(const Texture& texture) const;
  // The picture for `texture`, uploading it on first use (`converted` when the decoding thread
  // made it already); null when it cannot be had or is of one colour.
  Picture* pictureFor(const std::shared_ptr<Texture>& texture,
                      std::shared_ptr<Picture> converted = nullptr);
  // Where `sprite` lies on the canvas.
  static Quad spriteQuad(const Sprite& sprite, const PixelPlacement& at);
  // The index in order_ of the last sprite that hides the whole canvas (opaque, upright, covering
  // every pixel), from which drawing starts; order_.size() when there is none.
  size_t lastCover();
  static bool upright(const Quad& quad);
  // The pixels an upright quad fills: x0 <= x < x1, y0 <= y < y1, its edges rounded to the
  // nearest.
  struct Edges {
    long x0, y0, x1, y1;
  };
  static Edges uprightEdges(const Quad& quad);
  // Whether an upright quad covers every pixel of the canvas.
  bool covers(const Quad& quad) const;
  // This frame's quads, in drawing order, into drawn_.
  void collect(size_t first, uint8_t fade);
  void addSprite(Sprite& sprite, const PixelPlacement& at);
  void addEmitter(ParticleEmitter& emitter, const PixelPlacement& at);
  // Adds a quad drawn from `picture`, or filled with `color` (premultiplied) when it is null,
  // unless it misses the canvas.
  void add(const Quad& quad, Picture* picture, uint32_t color, Blend blend, const Modulate& m,
           bool counted = true);
  // The rectangles where this frame's quads differ from the last frame's, into damage_.
  void findDamage();
  // What drawing a quad did: whether it reached a pixel, and whether it was sampled.
  enum Outcome : unsigned { kDrew = 1, kSampled = 2 };
  // Draws `d`'s pixels within `clip` (inside the canvas).
  unsigned drawQuad(const Drawn& d, const PixelRect& clip);
  unsigned drawUpright(const Drawn& d, const PixelRect& clip);
  unsigned drawTurned(const Drawn& d, const PixelRect& clip);
  // The clear colour as a canvas pixel.
  uint32_t clearPixel() const;
  void clear();

  Canvas canvas_;
  const uint64_t id_;
  Color3B clear_ = Color3B::black();
  uint64_t frame_ = 0;
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;

  std::vector<Node*> order_;
  std::vector<Drawn> drawn_;      // this frame's quads
  std::vector<Drawn> lastDrawn_;  // the last frame's
  bool lastKnown_ = false;        // whether the canvas holds what lastDrawn_ draws
  Damage damage_;
  std::vector<size_t> unpairedLast_, unpairedNow_;
  std::vector<uint32_t> row_;  // one sampled row
  std::unique_ptr<Picture> dot_;
  UploadedTextures uploaded_;
  FrameStats stats_;
  // Last: its thread stops before the rest goes. It premultiplies what it decodes.
  PictureDecoder decoder_;
};

}  // namespace stage::soft
