// The desktop window: an SDL2 window, its input turned into the engine's touches and keys, and a
// frame loop at the runner's animation interval. What the window shows is drawn by its owner
// (WindowCallbacks::onDraw) into one of two things the window offers: an OpenGL ES 2 context of
// its own (current on the thread that opened it; swapBuffers() shows the frame), or, where no
// such context can be made (or none is asked for), the window's surface (surface(), then
// updateSurface()).
//
// Input: the left mouse button is one finger (id 0): press begins, motion while pressed moves,
// release ends; losing focus while pressed cancels it. Escape is the back key (6), Backspace
// key 7, each pressed and released. Mouse positions are turned into the runner's view pixels
// (its window size), whatever the window's high-DPI scale.
//
// The window always talks to stage::runner() as it is at the moment of the call, so an engine
// reset while the window is open is harmless.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "stage/geometry.h"

namespace stage::sdl {

struct WindowOptions {
  std::string title = "Nursery";
  int width = 960;  // window size in screen units
  int height = 640;
  bool resizable = true;
  // Ask for an OpenGL ES 2.0 context (any later ES version will do); without one, or when it
  // cannot be made, the window draws through its surface.
  bool gles = true;
};

struct WindowCallbacks {
  // The drawable size in pixels, when run() starts and after every resize; the runner's window
  // size has already been set to it (the game passes it on to setWindowSizeInPixels).
  std::function<void(Size pixels)> onResize;
  std::function<void()> onFocusLost;    // the game goes to the background
  std::function<void()> onFocusGained;  // and comes back
  // The window was closed; run() returns after this.
  std::function<void()> onQuit;
  // Once per frame, after the runner's step and before drawing (scripts, traces).
  std::function<void()> onFrame;
  // Once per frame, after onFrame: draw the runner's current frame and show it.
  std::function<void()> onDraw;
};

class Window {
 public:
  // Opens the window; null when there is no display (or SDL refuses), with the reason in `error`.
  // SDL's invisible video drivers (offscreen, dummy) count as no display unless SDL_VIDEODRIVER
  // names them. With `options.gles`, the window has an OpenGL ES context when one can be made
  // (else glesFailure() says why).
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void setCallbacks(WindowCallbacks callbacks) { callbacks_ = std::move(callbacks); }

  // Runs frames until the window is closed, requestQuit() is called or the runner ends: handle
  // events, step stage::runner() by its animation interval (a fixed dt), draw (onDraw), wait for
  // the next frame time.
  void run();
  // Ends run() after the current frame.
  void requestQuit() { quit_ = true; }
  bool quitRequested() const { return quit_; }

  // One frame's parts, for callers with their own loop.
  // Handles every pending event; false once the window has been closed or quit was requested.
  bool handleEvents();
  // Sets the runner's window size to the drawable size and tells onResize.
  void syncSize();

  // The drawable size in pixels (larger than the window size on high-DPI screens).
  Size pixelSize() const;
  SDL_Window* sdlWindow() const { return window_; }

  // Whether the window has an OpenGL ES context (current on the thread that opened it).
  bool hasGlesContext() const { return context_ != nullptr; }
  // Why there is none, when one was asked for; else empty.
  const std::string& glesFailure() const { return glesFailure_; }
  // Shows the frame drawn into the context's back buffer (whose content is undefined afterwards).
  void swapBuffers();
  // Without a context: the window's pixels, at the drawable size (a new surface after a resize);
  // null when SDL has none. updateSurface() shows what was written into them.
  SDL_Surface* surface();
  bool updateSurface();

 private:
  Window() = default;
  // Window coordinates (screen units) → the runner's view pixels.
  Vec2 toView(int x, int y) const;
  void handle(const SDL_Event& event);
  void closed();

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::string glesFailure_;
  WindowCallbacks callbacks_;
  bool pressed_ = false;
  int lastX_ = 0, lastY_ = 0;  // where the finger last was, in window coordinates
  bool focused_ = true;
  bool quit_ = false;
  bool quitReported_ = false;
};

}  // namespace stage::sdl
