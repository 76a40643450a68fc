/*
 * Draws the runner's frame into memory and saves pictures as PNG files through libpng. draw() has
 * the renderer fill the canvas, capture() converts its words to RGBA bytes through imageOf(), and
 * the free writePng() encodes them. writeScreenshot() runs that whole path once with a temporary
 * renderer.
 */
#include "offscreen.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "stage/engine.h"
#include "stage/log.h"
#include "stage/scene_runner.h"

namespace stage::soft {

OffscreenRenderer::OffscreenRenderer(int width, int height) {
  canvas_.width = std::max(1, width);
  canvas_.height = std::max(1, height);
  canvas_.pitch = canvas_.width;
  pixels_.assign(static_cast<size_t>(canvas_.width) * static_cast<size_t>(canvas_.height),
                 0xFF000000u);
  // canvas_ points into pixels_, so the vector must not be resized from here on. The canvas is
  // completed before the renderer is built from it.
  canvas_.pixels = pixels_.data();
  renderer_ = std::make_unique<Renderer>(canvas_);
}

OffscreenRenderer::~OffscreenRenderer() = default;

void OffscreenRenderer::draw(const SceneRunner& runner) {
  renderer_->draw(runner);
}

Image imageOf(const Canvas& canvas) {
  Image image(canvas.width, canvas.height);
  for (int y = 0; y < canvas.height; ++y) {
    const uint32_t* from = canvas.row(y);
    uint8_t* to = image.data() + image.stride() * static_cast<size_t>(y);
    for (int x = 0; x < canvas.width; ++x, to += 4) {
      // 0x00112233 gives the bytes 0x11, 0x22, 0x33. The canvas's top byte is unused, so alpha is
      // set, not copied.
      to[0] = static_cast<uint8_t>(from[x] >> 16);
      to[1] = static_cast<uint8_t>(from[x] >> 8);
      to[2] = static_cast<uint8_t>(from[x]);
      to[3] = 255;
    }
  }
  return image;
}

Image OffscreenRenderer::capture() const {
  return imageOf(canvas_);
}

bool OffscreenRenderer::writePng(const std::string& path) const {
  // Qualified because the member of the same name hides the free function.
  return soft::writePng(capture(), path);
}

bool writeScreenshot(const std::string& pngPath, int width, int height) {
  OffscreenRenderer offscreen(width, height);
  offscreen.draw(runner());
  return offscreen.writePng(pngPath);
}

bool writePng(const Image& image, const std::string& path) {
  if (image.empty()) {
    logf("render", "cannot write '%s': no picture", path.c_str());
    return false;
  }
  bool opaque = true;
  const size_t bytes = image.stride() * static_cast<size_t>(image.height());
  // Looks at the alpha bytes only and stops at the first one below 255.
  for (size_t i = 3; i < bytes && opaque; i += 4) opaque = image.data()[i] == 255;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width());
  png.height = static_cast<png_uint_32>(image.height());
  png.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgb;
  const void* pixels = image.data();
  if (opaque) {
    // Opaque pictures are written without an alpha channel: plain RGB files.
    png.format = PNG_FORMAT_RGB;
    rgb.resize(static_cast<size_t>(image.width()) * 3 * static_cast<size_t>(image.height()));
    // Walks the buffer as one run, relying on rows of width · 4 bytes: a 2 × 2 picture turns 16
    // bytes into 12.
    for (size_t i = 0, o = 0; i < bytes; i += 4, o += 3) std::memcpy(&rgb[o], image.data() + i, 3);
    pixels = rgb.data();
  }
  // Cleared so that an older error is not reported; if it stays 0, libpng's own message is logged.
  errno = 0;
  if (!png_image_write_to_file(&png, path.c_str(), 0, pixels, 0, nullptr)) {
    logf("render", "cannot write '%s': %s", path.c_str(),
         errno ? std::strerror(errno) : png.message);
    png_image_free(&png);
    return false;
  }
  return true;
}

}  // namespace stage::soft
