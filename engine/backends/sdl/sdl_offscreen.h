// Offscreen drawing: the stage drawn by the software rasterizer (soft_renderer.h) into a memory
// surface, with no display, no video driver and no SDL_Init. For screenshots, contact sheets and
// benchmarks; SDL holds the surface and writes the PNGs.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "soft_renderer.h"
#include "stage/image.h"

namespace stage {
class SceneRunner;
}

namespace stage::sdl {

class OffscreenRenderer {
 public:
  // A width × height output (sides below 1 count as 1). Check ok(): SDL may refuse the surface.
  OffscreenRenderer(int width, int height);
  ~OffscreenRenderer();
  OffscreenRenderer(const OffscreenRenderer&) = delete;
  OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

  bool ok() const { return renderer_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Draws the runner's current frame (see soft::Renderer::draw). Pictures uploaded here stay
  // cached for later frames of this object.
  void draw(const SceneRunner& runner);
  // The pixels of the last frame drawn (opaque RGBA, rows top to bottom); empty when !ok().
  Image capture() const;
  // Writes the last frame drawn as a PNG; false (logged) on failure.
  bool writePng(const std::string& path) const;

  soft::Renderer& renderer() { return *renderer_; }
  // After a frame drawn in a loop, before idling until the next (see soft::Renderer).
  void frameShown() {
    if (renderer_) renderer_->frameShown();
  }
  SDL_Surface* surface() const { return surface_; }

 private:
  int width_;
  int height_;
  SDL_Surface* surface_ = nullptr;
  std::unique_ptr<soft::Renderer> renderer_;
};

// Draws what stage::runner() shows now at width × height and writes it to `pngPath`. Each call
// makes a fresh offscreen renderer (pictures are uploaded again); keep an OffscreenRenderer for
// many shots.
bool writeScreenshot(const std::string& pngPath, int width = 960, int height = 640);

// Writes RGBA pixels as a PNG (e.g. a contact sheet assembled from captures).
bool writePng(const Image& image, const std::string& path);

}  // namespace stage::sdl
