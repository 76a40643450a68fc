/*
 * Wraps one 32-bit SDL surface whose pixels the software rasterizer writes directly, so a finished
 * frame is copied out or saved without another drawing pass. The constructor makes the surface
 * first and the rasterizer on top of it; a null renderer_ therefore marks the failed state, which
 * draw, capture and writePng test before touching the surface. The free functions at the end cover
 * one-off uses: a screenshot through a temporary renderer, and a PNG from pixels already in
 * memory.
 */
#include "sdl_offscreen.h"

#include <SDL_image.h>

#include <algorithm>

#include "stage/engine.h"
#include "stage/log.h"
#include "stage/scene_runner.h"

namespace stage::sdl {

OffscreenRenderer::OffscreenRenderer(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)) {
  // Opaque output: no alpha channel, so the PNGs are plain RGB pictures.
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGB888);
  if (!surface_) {
    logf("render", "cannot make a %d x %d offscreen surface: %s", width_, height_, SDL_GetError());
    return;
  }
  // RGB888 is the rasterizer's canvas layout: 0xXXRRGGBB words.
  renderer_ = std::make_unique<soft::Renderer>(
      soft::Canvas{static_cast<uint32_t*>(surface_->pixels), width_, height_, surface_->pitch / 4});
}

OffscreenRenderer::~OffscreenRenderer() {
  renderer_.reset();  // releases its pictures before the surface they were drawn on goes
  if (surface_) SDL_FreeSurface(surface_);
}

void OffscreenRenderer::draw(const SceneRunner& runner) {
  if (renderer_) renderer_->draw(runner);
}

Image OffscreenRenderer::capture() const {
  if (!renderer_) return {};
  Image image(width_, height_);
  // The surface has no alpha, so the conversion fills in 255; it takes both row strides, which may
  // differ.
  SDL_ConvertPixels(width_, height_, surface_->format->format, surface_->pixels, surface_->pitch,
                    SDL_PIXELFORMAT_RGBA32, image.data(), static_cast<int>(image.stride()));
  return image;
}

bool OffscreenRenderer::writePng(const std::string& path) const {
  if (!renderer_) return false;
  if (IMG_SavePNG(surface_, path.c_str()) != 0) {
    logf("render", "cannot write '%s': %s", path.c_str(), IMG_GetError());
    return false;
  }
  return true;
}

bool writeScreenshot(const std::string& pngPath, int width, int height) {
  OffscreenRenderer offscreen(width, height);
  if (!offscreen.ok()) return false;
  offscreen.draw(runner());
  return offscreen.writePng(pngPath);
}

bool writePng(const Image& image, const std::string& path) {
  if (image.empty()) return false;
  // The surface borrows the image's pixels instead of copying them, so the image must outlive it
  // and SDL_FreeSurface leaves them alone. The cast only satisfies SDL's signature, as saving just
  // reads.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(image.data()), image.width(), image.height(), 32,
      static_cast<int>(image.stride()), SDL_PIXELFORMAT_RGBA32);
  if (!surface) return false;
  const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
  if (!ok) logf("render", "cannot write '%s': %s", path.c_str(), IMG_GetError());
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace stage::sdl
