/*
 * Sets up a windowless OpenGL ES 2.0 context in the constructor, step by step: display,
 * configuration, pbuffer, context, then making it current. A step that fails is logged and returns
 * early with context_ unset, which is what ok() tests, so makeCurrent() and capture() then refuse
 * without calling EGL or GL. The destructor releases whichever handles were obtained. capture()
 * reads the framebuffer that is current on the calling thread, so call makeCurrent() first if
 * another context was used in between.
 */
#include "egl_offscreen.h"

#include <EGL/eglext.h>

#include <algorithm>
#include <cstring>

#include "gles2_renderer.h"
#include "stage/log.h"

namespace stage::gles2 {
namespace {

EGLDisplay surfacelessDisplay() {
  // Mesa's surfaceless platform needs no X or Wayland server; the default display is the fallback.
  const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  // The query returns null where EGL has no client extensions, so the pointer is tested before
  // strstr.
  if (extensions && std::strstr(extensions, "EGL_MESA_platform_surfaceless")) {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) {
      EGLDisplay display =
          getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      if (display != EGL_NO_DISPLAY) return display;
    }
  }
  return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

}  // namespace

EglOffscreen::EglOffscreen(int width, int height, SurfaceBits bits)
    : width_(std::max(1, width)), height_(std::max(1, height)) {
  display_ = surfacelessDisplay();
  EGLint major = 0, minor = 0;
  if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, &major, &minor)) {
    logf("render", "no EGL display (0x%x)", static_cast<unsigned>(eglGetError()));
    // The destructor tests display_, so clearing it keeps EGL from being called on a display that
    // did not initialize.
    display_ = EGL_NO_DISPLAY;
    return;
  }
  // EGL treats these bit counts as minimums and may pick a deeper configuration; chosen_ is
  // therefore read back below.
  const EGLint attributes[] = {
      EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_RED_SIZE,
      bits.red,         EGL_GREEN_SIZE,  bits.green,          EGL_BLUE_SIZE,      bits.blue,
      EGL_ALPHA_SIZE,   bits.alpha,      EGL_DEPTH_SIZE,      bits.depth,         EGL_STENCIL_SIZE,
      bits.stencil,     EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // The call can succeed with no match, which leaves count at 0.
  if (!eglChooseConfig(display_, attributes, &config, 1, &count) || count < 1) {
    logf("render", "no EGL configuration with %d/%d/%d/%d colour, %d depth, %d stencil bits",
         bits.red, bits.green, bits.blue, bits.alpha, bits.depth, bits.stencil);
    return;
  }
  eglGetConfigAttrib(display_, config, EGL_RED_SIZE, &chosen_.red);
  eglGetConfigAttrib(display_, config, EGL_GREEN_SIZE, &chosen_.green);
  eglGetConfigAttrib(display_, config, EGL_BLUE_SIZE, &chosen_.blue);
  eglGetConfigAttrib(display_, config, EGL_ALPHA_SIZE, &chosen_.alpha);
  eglGetConfigAttrib(display_, config, EGL_DEPTH_SIZE, &chosen_.depth);
  eglGetConfigAttrib(display_, config, EGL_STENCIL_SIZE, &chosen_.stencil);

  const EGLint size[] = {EGL_WIDTH, width_, EGL_HEIGHT, height_, EGL_NONE};
  surface_ = eglCreatePbufferSurface(display_, config, size);
  // eglCreateContext makes a context for the API bound to this thread, so the binding comes first.
  eglBindAPI(EGL_OPENGL_ES_API);
  const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext context = eglCreateContext(display_, config, EGL_NO_CONTEXT, version);
  if (surface_ == EGL_NO_SURFACE || context == EGL_NO_CONTEXT ||
      !eglMakeCurrent(display_, surface_, surface_, context)) {
    logf("render", "cannot make a %d x %d EGL pbuffer context (0x%x)", width_, height_,
         static_cast<unsigned>(eglGetError()));
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display_, context);
    return;
  }
  // Stored only once the context is current; until then ok() stays false.
  context_ = context;
}

EglOffscreen::~EglOffscreen() {
  if (display_ == EGL_NO_DISPLAY) return;
  // Another context made current since (a newer offscreen) stays current.
  if (context_ != EGL_NO_CONTEXT && eglGetCurrentContext() == context_) {
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  // EGL puts off destroying a context that is still current, hence the release just above.
  if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
  if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
  // The display is shared by every EglOffscreen of the process; it is not terminated here.
}

bool EglOffscreen::makeCurrent() {
  return ok() && eglMakeCurrent(display_, surface_, surface_, context_) == EGL_TRUE;
}

Image EglOffscreen::capture() const {
  if (!ok()) return {};
  return readFramebuffer(width_, height_);
}

}  // namespace stage::gles2
