// Offscreen drawing: the stage drawn by the software rasterizer (soft_renderer.h) into a canvas
// of its own, with no display and no graphics library; and pictures written as PNG files
// (libpng). For screenshots, contact sheets, the renderers' comparisons, benchmarks, and the
// desktop window where no OpenGL ES context can be made.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "soft_renderer.h"
#include "stage/image.h"

namespace stage {
class SceneRunner;
}

namespace stage::soft {

class OffscreenRenderer {
 public:
  // A width × height canvas (sides below 1 count as 1), black until drawn.
  OffscreenRenderer(int width, int height);
  ~OffscreenRenderer();
  OffscreenRenderer(const OffscreenRenderer&) = delete;
  OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

  int width() const { return canvas_.width; }
  int height() const { return canvas_.height; }

  // Draws the runner's current frame (see soft::Renderer::draw). Pictures uploaded here stay
  // cached for later frames of this object.
  void draw(const SceneRunner& runner);
  // The pixels of the last frame drawn (opaque RGBA, rows top to bottom).
  Image capture() const;
  // Writes the last frame drawn as a PNG; false (logged) on failure.
  bool writePng(const std::string& path) const;

  Renderer& renderer() { return *renderer_; }
  // The canvas: 0xXXRRGGBB words, rows top to bottom (canvas_spans.h).
  const Canvas& canvas() const { return canvas_; }
  // After a frame drawn in a loop, before idling until the next (see soft::Renderer).
  void frameShown() { renderer_->frameShown(); }

 private:
  std::vector<uint32_t> pixels_;
  Canvas canvas_;
  std::unique_ptr<Renderer> renderer_;
};

// Draws what stage::runner() shows now at width × height and writes it to `pngPath`. Each call
// makes a fresh offscreen renderer (pictures are uploaded again); keep an OffscreenRenderer for
// many shots.
bool writeScreenshot(const std::string& pngPath, int width = 960, int height = 640);

// Writes RGBA pixels as a PNG (opaque ones as RGB); false (logged) on failure.
bool writePng(const Image& image, const std::string& path);

// The RGBA picture of a canvas (opaque; rows top to bottom).
Image imageOf(const Canvas& canvas);

}  // namespace stage::soft
