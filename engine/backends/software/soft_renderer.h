// Draws the running stage into a memory canvas with no graphics library: the desktop's offscreen
// pictures (screenshots, contact sheets, the renderers' comparison tests, the window where no
// OpenGL ES context can be made) and its benchmarks.
//
// A frame is the frame builder's list of quads (frame_builder.h), stretched to the whole canvas.
// Pictures are sampled bilinearly with their edges clamped, as a GPU does.
//
// How it stays fast: an upright quad covers whole pixels (its edges rounded to the nearest) and
// is drawn row by row from the picture itself or from a copy made at its drawn size (see
// soft_picture.h); only turned quads are sampled pixel by pixel. Copies (an opaque picture drawn
// fully opaque) are written without blending, fills without sampling; the canvas is not cleared
// where the frame's backdrop hides the clear colour. Rows are composited four pixels at a time
// where the machine has SSE2.
//
// Only what changed is drawn again: each frame's quads (the clear colour and the fade's overlay
// among them) are compared with the last frame's (damage.h), and only the canvas's rectangles
// where they differ are cleared and drawn, every quad clipped to them; a still scene costs
// almost nothing, a sponge moving over it the pixels it crosses. The canvas must therefore hold
// what this renderer drew last: after anything else writes to it, call invalidate(). What is
// drawn is the same, pixel for pixel, as when the whole canvas is drawn.
//
// Pictures are decoded and uploaded ahead (renderer.h); the decoding thread premultiplies them
// too. The decoded pixels are freed once uploaded unless a pixel hit test asked for them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "canvas_spans.h"
#include "damage.h"
#include "stage/backend/frame_builder.h"
#include "stage/backend/picture_decoder.h"
#include "stage/backend/renderer.h"
#include "stage/backend/upload_slot.h"
#include "stage/geometry.h"

namespace stage::soft {

class Picture;

class Renderer : public stage::Renderer, private FrameBuilder::Uploads {
 public:
  // `canvas`'s pixels are not owned and must outlive this object.
  explicit Renderer(Canvas canvas);
  // Releases the uploads it made that are still attached to a live texture.
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  void draw(const SceneRunner& runner) override;
  void drawTree(Node* root, Size designSize, uint8_t fade) override;
  void setClearColor(Color3B color) override { clear_ = color; }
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
  // The decoding thread starts on the new pictures the frame found (else at the next draw()).
  void frameShown() override { decoder_.startDecoding(); }
  // Waits until the pictures handed to the decoding thread so far are decoded (tests).
  void finishDecoding() { decoder_.waitIdle(); }
  // Pictures handed to the decoding thread and not uploaded yet.
  size_t decodingPending() const { return decoder_.pending(); }

 private:
  struct Quad;
  struct Drawn;
  struct Upload;

  void prepareAhead();
  // Draws the frame (stats_ already reset for it).
  void drawFrame(const Frame& frame);
  // This renderer's upload of `texture`, made on first use (from `converted` when the decoding
  // thread made the picture already); null when it has no picture (of one colour, or broken).
  const RendererUpload* uploadFor(const std::shared_ptr<Texture>& texture) override;
  const Upload* upload(const std::shared_ptr<Texture>& texture, std::shared_ptr<Picture> converted);
  static bool upright(const Quad& quad);
  // The pixels an upright quad fills: x0 <= x < x1, y0 <= y < y1, its edges rounded to the
  // nearest.
  struct Edges {
    long x0, y0, x1, y1;
  };
  static Edges uprightEdges(const Quad& quad);
  // The frame's quads, after the clear colour where it shows, into drawn_.
  void collect(const Frame& frame);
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

  Canvas canvas_;
  const uint64_t id_;
  Color3B clear_ = Color3B::black();
  uint64_t frame_ = 0;

  FrameBuilder builder_;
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
