// What the desktop window shows and how: the runner's frames drawn by the GLES2 renderer in the
// window's OpenGL ES context, as a phone draws them; or, where the window has no such context,
// by the software rasterizer, copied into the window's surface.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "player/overlay_boxes.h"
#include "sdl_window.h"
#include "stage/image.h"

namespace desktop {

class WindowView {
 public:
  // The view for `window` (which must outlive it): GLES2 when the window has a context and the
  // renderer's shaders build in it, else the software rasterizer. Never null.
  static std::unique_ptr<WindowView> create(stage::sdl::Window& window);
  virtual ~WindowView() = default;
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;

  // Draws the runner's current frame at the window's drawable size and shows it.
  virtual void present() = 0;
  // With `keep`, every frame present() shows is kept, so that lastFrame() has it after the game
  // has released its scene. Off by default.
  virtual void setKeepLastFrame(bool keep) = 0;
  // The last frame shown (opaque RGBA, rows top to bottom) when kept; else empty.
  virtual stage::Image lastFrame() const = 0;
  // Writes the last frame shown (kept) as a PNG; with none shown yet, the frame the runner is at.
  bool writeLastFrame(const std::string& pngPath);
  // Says on the console what draws the window: one line when it is the software rasterizer
  // (no OpenGL ES context, and why), and with `log` a "[window]" line for the GLES2 renderer.
  void report(const stage::sdl::Window& window, bool log) const;
  // What draws, for the console: "the GLES2 renderer (OpenGL ES 3.2 Mesa ..., llvmpipe ...)".
  const std::string& description() const { return description_; }
  // Whether the frames are drawn by the GLES2 renderer.
  virtual bool gles() const = 0;
  // Boxes drawn over every frame present() shows, after the frame is kept for lastFrame(), so
  // that the developer's overlay is never in a screenshot. Null (the default): none. `boxes`
  // must outlive its use.
  void setOverlay(const std::vector<OverlayBox>* boxes) { overlay_ = boxes; }

 protected:
  WindowView() = default;
  std::string description_;
  const std::vector<OverlayBox>* overlay_ = nullptr;
};

}  // namespace desktop
