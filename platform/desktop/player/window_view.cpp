/*
 * Shows the runner's current frame in the window by one of two views, which create() picks once.
 * Both read the drawable's size anew on every present(), draw the runner, put the overlay's boxes
 * on top, hand the result to the window and then tell their renderer that the frame was shown.
 * They differ in how a frame is kept: the GLES2 view reads it back from the framebuffer, the
 * software view still has it in its canvas.
 */
#include "player/window_view.h"

#include <algorithm>
#include <cstdio>

#include "offscreen.h"
#include "stage/engine.h"
#include "stage/scene_runner.h"
#ifdef NURSERY_WINDOW_GLES2
#include <GLES2/gl2.h>

#include "gles2_renderer.h"
#endif

namespace desktop {
namespace {

// A side of the window's drawable, in whole pixels (at least 1).
int side(float pixels) {
  return pixels > 1.0f ? static_cast<int>(pixels) : 1;
}

#ifdef NURSERY_WINDOW_GLES2

// Each box is a clear of its scissor rectangle (GL's rows go up).
void drawBoxes(const std::vector<OverlayBox>& boxes, int height) {
  if (boxes.empty()) return;
  glEnable(GL_SCISSOR_TEST);
  for (const OverlayBox& box : boxes) {
    // A box counts y from the top, the scissor from the bottom: in a height of 640, a box at y 10
    // of height 20 starts at 610.
    glScissor(box.x, height - box.y - box.h, box.w, box.h);
    glClearColor(box.r / 255.0f, box.g / 255.0f, box.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // Left enabled, the scissor would clip the next frame to the last box.
  glDisable(GL_SCISSOR_TEST);
}

std::string glText(GLenum name) {
  // glGetString gives null when it fails, and a std::string must not be built from null.
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text ? text : "?";
}

// The GLES2 renderer in the window's context.
class GlesView : public WindowView {
 public:
  explicit GlesView(stage::sdl::Window& window) : window_(window) {
    description_ = "the GLES2 renderer (" + glText(GL_VERSION) + ", " + glText(GL_RENDERER) + ")";
  }
  // Has to succeed before the first present(); on false create() drops this view and takes the
  // software one.
  bool start() { return renderer_.contextCreated(); }

  void present() override {
    const stage::Size size = window_.pixelSize();
    const int w = side(size.width), h = side(size.height);
    renderer_.setViewport(w, h);
    renderer_.draw(stage::runner());
    // Read back before the swap: the back buffer is undefined afterwards.
    if (keep_) last_ = stage::gles2::readFramebuffer(w, h);
    if (overlay_) drawBoxes(*overlay_, h);
    window_.swapBuffers();
    renderer_.frameShown();
  }
  void setKeepLastFrame(bool keep) override {
    keep_ = keep;
    if (!keep) last_ = {};
  }
  stage::Image lastFrame() const override { return last_; }
  bool gles() const override { return true; }

 private:
  stage::sdl::Window& window_;
  stage::gles2::Renderer renderer_;
  bool keep_ = false;
  stage::Image last_;
};

#endif

// The software rasterizer into a canvas of the drawable's size, copied into the window's surface.
class SurfaceView : public WindowView {
 public:
  explicit SurfaceView(stage::sdl::Window& window) : window_(window) {
    description_ = "the software rasterizer";
  }

  void present() override {
    const stage::Size size = window_.pixelSize();
    const int w = side(size.width), h = side(size.height);
    // A resized drawable gets a new renderer, since the canvas has the size it was made with.
    if (!offscreen_ || offscreen_->width() != w || offscreen_->height() != h) {
      offscreen_ = std::make_unique<stage::soft::OffscreenRenderer>(w, h);
    }
    offscreen_->draw(stage::runner());
    show();
    offscreen_->frameShown();
  }
  // Only gates lastFrame(): the canvas is there either way, so turning this on late still gives
  // the frame drawn before.
  void setKeepLastFrame(bool keep) override { keep_ = keep; }
  // The canvas holds the last frame drawn, which is the last one shown.
  stage::Image lastFrame() const override {
    return keep_ && offscreen_ ? offscreen_->capture() : stage::Image{};
  }
  bool gles() const override { return false; }

 private:
  // Copies the canvas (0xXXRRGGBB words, SDL's RGB888) into the window's surface, in the
  // surface's own format.
  void show() {
    // Fetched for every frame, because SDL's window surface becomes invalid when the window is
    // resized.
    SDL_Surface* surface = window_.surface();
    if (!surface) return;
    const stage::soft::Canvas& canvas = offscreen_->canvas();
    // The two sizes may differ; the part they share is copied from the top left, unscaled.
    const int w = std::min(canvas.width, surface->w), h = std::min(canvas.height, surface->h);
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    // The canvas counts its pitch in 4-byte pixels, SDL in bytes.
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, canvas.pixels, canvas.pitch * 4,
                      surface->format->format, surface->pixels, surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    // The boxes go into the surface and not the canvas, which keeps them out of lastFrame().
    if (overlay_) {
      for (const OverlayBox& box : *overlay_) {
        const SDL_Rect rect{box.x, box.y, box.w, box.h};
        SDL_FillRect(surface, &rect, SDL_MapRGB(surface->format, box.r, box.g, box.b));
      }
    }
    window_.updateSurface();
  }

  stage::sdl::Window& window_;
  std::unique_ptr<stage::soft::OffscreenRenderer> offscreen_;
  bool keep_ = false;
};

}  // namespace

bool WindowView::writeLastFrame(const std::string& pngPath) {
  stage::Image last = lastFrame();
  // Nothing kept yet: one more present() draws the runner's current frame with keeping on, and
  // keeping stays on afterwards.
  if (last.empty()) {
    setKeepLastFrame(true);
    present();
    last = lastFrame();
  }
  return stage::soft::writePng(last, pngPath);
}

void WindowView::report(const stage::sdl::Window& window, bool log) const {
  if (!gles()) {
    // An empty reason means the context itself was made but the renderer did not start in it.
    const std::string& why = window.glesFailure();
    std::fprintf(stderr, "nursery: no OpenGL ES context (%s): the window shows %s's frames\n",
                 why.empty() ? "the GLES2 renderer cannot draw in it" : why.c_str(),
                 description().c_str());
  } else if (log) {
    std::fprintf(stderr, "[window] drawn by %s\n", description().c_str());
  }
}

std::unique_ptr<WindowView> WindowView::create(stage::sdl::Window& window) {
#ifdef NURSERY_WINDOW_GLES2
  if (window.hasGlesContext()) {
    auto view = std::make_unique<GlesView>(window);
    if (view->start()) return view;
  }
#endif
  return std::make_unique<SurfaceView>(window);
}

}  // namespace desktop
