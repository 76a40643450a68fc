// An OpenGL ES 2.0 context with no window: an EGL pbuffer on Mesa's surfaceless platform (no
// display server, no GPU needed: llvmpipe draws in software). Stands in for the phone's GL
// surface in tests and benchmarks.
#pragma once

#include <EGL/egl.h>

#include "stage/image.h"

namespace stage::gles2 {

// Bits asked of the EGL configuration; the launch's surface attributes by default.
struct SurfaceBits {
  int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

class EglOffscreen {
 public:
  // Makes a width × height pbuffer and an ES 2.0 context and makes them current on the calling
  // thread. Check ok(): EGL may refuse (logged under "render").
  EglOffscreen(int width, int height, SurfaceBits bits = {});
  // Releases the context and the surface (the GL objects made in it die with it); a context of
  // another offscreen that is current stays current.
  ~EglOffscreen();
  EglOffscreen(const EglOffscreen&) = delete;
  EglOffscreen& operator=(const EglOffscreen&) = delete;

  bool ok() const { return context_ != EGL_NO_CONTEXT; }
  int width() const { return width_; }
  int height() const { return height_; }
  // The bits of the configuration EGL chose.
  SurfaceBits chosen() const { return chosen_; }

  // Makes this context current on the calling thread; false when !ok().
  bool makeCurrent();
  // Waits for the drawing and reads the framebuffer (opaque RGBA, rows top to bottom).
  Image capture() const;

 private:
  int width_;
  int height_;
  SurfaceBits chosen_;
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLSurface surface_ = EGL_NO_SURFACE;
  EGLContext context_ = EGL_NO_CONTEXT;
};

}  // namespace stage::gles2
