/*
 * Opens an SDL2 window, feeds its events to the current runner and paces the frames. open()
 * settles how the window draws: context_ is set for OpenGL ES or null for the surface, and the
 * size and drawing methods branch on it. run() syncs the size once, then repeats event handling, a
 * runner step, onFrame and onDraw. handle() turns SDL events into touches, keys, size changes and
 * callbacks, with pressed_ and focused_ keeping beginnings and ends paired. quit_, set by a close
 * event or by requestQuit(), ends the loop.
 */
#include "sdl_window.h"

#include <cmath>

#include "quiet_stderr.h"
#include "stage/engine.h"
#include "stage/events.h"
#include "stage/log.h"
#include "stage/scene_runner.h"

namespace stage::sdl {
namespace {

// The engine's key code for an SDL key, or 0 for keys the game ignores.
int keyCode(SDL_Keycode key) {
  // handle() takes 0 as "no key", so a code returned here must be nonzero to reach the runner.
  switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return static_cast<int>(KeyCode::Back);
    case SDLK_BACKSPACE:
      return static_cast<int>(KeyCode::Backspace);
    default:
      return 0;
  }
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string& error) {
  // A click that focuses the window is a click too (a child does not click twice).
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  int started = 0;
  {
    // No display is an expected case: the display libraries' own complaints stay off the console.
    QuietStderr quiet;
    // SDL counts these initialisations, so a success needs one matching SDL_QuitSubSystem: the
    // failure paths below make it themselves, and after a successful open ~Window does.
    started = SDL_InitSubSystem(SDL_INIT_VIDEO);
  }
  if (started != 0) {
    error = std::string("no display: ") + SDL_GetError();
    return nullptr;
  }
  // With no display SDL falls back to drivers that show nothing; they count only when asked for
  // by name (SDL_VIDEODRIVER=dummy in tests).
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
  // The whole name must match: the dummy driver passes with SDL_VIDEODRIVER=dummy, but is refused
  // when the variable is unset or holds anything else.
  if ((driver == "offscreen" || driver == "dummy") && (!requested || driver != requested)) {
    error = "no display (only SDL's " + driver + " video driver is available)";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  std::unique_ptr<Window> window(new Window());
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  const auto create = [&](Uint32 extra) {
    return SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            options.width, options.height, flags | extra);
  };
  if (options.gles) {
    // The attributes must be set before the window is created, as SDL chooses its pixel format
    // then.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    window->window_ = create(SDL_WINDOW_OPENGL);
    if (window->window_) window->context_ = SDL_GL_CreateContext(window->window_);
    if (!window->context_) {
      // Copied before the window is destroyed, since later SDL calls may replace the message. It
      // covers a failed window as well as a failed context.
      window->glesFailure_ = SDL_GetError();
      if (window->window_) SDL_DestroyWindow(window->window_);
      window->window_ = nullptr;
    }
  }
  if (window->context_) {
    // The frame loop keeps its own time; waiting for the screen's refresh only spares tearing.
    SDL_GL_SetSwapInterval(1);
  } else {
    // Reached when no context was asked for or none could be made. The window is created anew
    // without the OpenGL flag, as SDL does not let a window surface be combined with OpenGL.
    window->window_ = create(0);
  }
  if (!window->window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);  // ~Window will not: it only closes what it opened
    return nullptr;
  }
  return window;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

Size Window::pixelSize() const {
  int w = 0, h = 0;
  if (context_) {
    SDL_GL_GetDrawableSize(window_, &w, &h);
  } else {
    SDL_GetWindowSizeInPixels(window_, &w, &h);
  }
  return {static_cast<float>(w), static_cast<float>(h)};
}

void Window::swapBuffers() {
  if (context_) SDL_GL_SwapWindow(window_);
}

SDL_Surface* Window::surface() {
  return context_ ? nullptr : SDL_GetWindowSurface(window_);
}

bool Window::updateSurface() {
  return !context_ && SDL_UpdateWindowSurface(window_) == 0;
}

void Window::syncSize() {
  const Size pixels = pixelSize();
  // Returning here leaves the runner its last usable size, so toView() does not scale touches down
  // to zero.
  if (!(pixels.width > 0.0f) || !(pixels.height > 0.0f)) return;  // minimised
  runner().setWindowSize(pixels);
  if (callbacks_.onResize) callbacks_.onResize(pixels);
}

Vec2 Window::toView(int x, int y) const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const Size view = runner().windowSize();
  if (w <= 0 || h <= 0) return {static_cast<float>(x), static_cast<float>(y)};
  // With a window 960 units wide and a view of 1920 pixels, x = 100 becomes 100 · 1920 / 960 =
  // 200.
  return {static_cast<float>(x) * view.width / static_cast<float>(w),
          static_cast<float>(y) * view.height / static_cast<float>(h)};
}

void Window::closed() {
  quit_ = true;
  // Closing the last window makes SDL send both a close event and SDL_QUIT, so onQuit needs a
  // guard. quit_ cannot serve as one: requestQuit() sets it without reporting, and a real close
  // after that still reaches onQuit.
  if (quitReported_) return;
  quitReported_ = true;
  if (callbacks_.onQuit) callbacks_.onQuit();
}

void Window::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closed();
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          syncSize();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // The focus event carries no position, so the last known one is used. With pressed_
          // cleared, a release arriving later is ignored and the touch does not end twice.
          if (pressed_) {
            pressed_ = false;
            runner().touchCancelled(0, toView(lastX_, lastY_));
          }
          if (focused_) {
            focused_ = false;
            if (callbacks_.onFocusLost) callbacks_.onFocusLost();
          }
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          // focused_ starts true, so a focus event on opening reports nothing; only a return after
          // a loss does.
          if (!focused_) {
            focused_ = true;
            if (callbacks_.onFocusGained) callbacks_.onFocusGained();
          }
          break;
        case SDL_WINDOWEVENT_CLOSE:
          closed();
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT && !pressed_) {
        pressed_ = true;
        lastX_ = event.button.x;
        lastY_ = event.button.y;
        runner().touchBegan(0, toView(event.button.x, event.button.y));
      }
      break;
    case SDL_MOUSEMOTION:
      if (pressed_) {
        lastX_ = event.motion.x;
        lastY_ = event.motion.y;
        runner().touchMoved(0, toView(lastX_, lastY_));
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT && pressed_) {
        pressed_ = false;
        runner().touchEnded(0, toView(event.button.x, event.button.y));
      }
      break;
    case SDL_KEYDOWN:
      // Auto-repeat is dropped, so a held key reaches the runner as one press.
      if (event.key.repeat == 0) {
        if (const int code = keyCode(event.key.keysym.sym)) runner().keyPressed(code);
      }
      break;
    case SDL_KEYUP:
      if (const int code = keyCode(event.key.keysym.sym)) runner().keyReleased(code);
      break;
    default:
      break;
  }
}

bool Window::handleEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(event);
  return !quit_;
}

void Window::run() {
  syncSize();
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  double next = static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
  while (handleEvents() && !runner().hasEnded()) {
    double interval = runner().animationInterval();
    // A zero, negative or NaN interval would stall or break the schedule; 30 frames a second
    // stands in.
    if (!(interval > 0.0)) interval = 1.0 / 30.0;
    runner().step(interval);
    if (callbacks_.onFrame) callbacks_.onFrame();
    // The step or onFrame may have ended the game, in which case nothing more is drawn.
    if (quit_ || runner().hasEnded()) break;
    if (callbacks_.onDraw) callbacks_.onDraw();

    // Deadlines advance from the previous deadline, not from now, so the millisecond rounding of
    // SDL_Delay does not add up. A frame up to four intervals late (about 67 ms at 1/60 s) is made
    // up by running the next ones without waiting.
    next += interval;
    const double now = static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
    if (now < next) {
      SDL_Delay(static_cast<Uint32>(std::lround((next - now) * 1000.0)));
    } else if (now - next > 4 * interval) {
      next = now;  // far behind (a slow frame, a debugger): start afresh, do not rush to catch up
    }
  }
}

}  // namespace stage::sdl
