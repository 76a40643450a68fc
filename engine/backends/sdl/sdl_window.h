// The desktop window: an SDL2 window whose renderer shows the running stage, its input turned
// into the engine's touches and keys, and a frame loop at the runner's animation interval.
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

#include "sdl_renderer.h"
#include "stage/geometry.h"

namespace stage::sdl {

struct WindowOptions {
  std::string title = "Nursery";
  int width = 960;  // window size in screen units
  int height = 640;
  bool resizable = true;
  bool software = false;  // use the software renderer even when a GPU one exists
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
};

class Window {
 public:
  // Opens the window; null when there is no display (or SDL refuses), with the reason in `error`.
  // SDL's invisible video drivers (offscreen, dummy) count as no display unless SDL_VIDEODRIVER
  // names them.
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void setCallbacks(WindowCallbacks callbacks) { callbacks_ = std::move(callbacks); }

  // Runs frames until the window is closed, requestQuit() is called or the runner ends: handle
  // events, step stage::runner() by its animation interval (a fixed dt), draw, present, wait for
  // the next frame time.
  void run();
  // Ends run() after the current frame.
  void requestQuit() { quit_ = true; }
  bool quitRequested() const { return quit_; }

  // One frame's parts, for callers with their own loop.
  // Handles every pending event; false once the window has been closed or quit was requested.
  bool handleEvents();
  // Draws the runner's current frame and presents it.
  void drawFrame();
  // Sets the runner's window size to the drawable size and tells onResize.
  void syncSize();

  // Draws the current frame and writes it, at the drawable size, as a PNG.
  bool writeScreenshot(const std::string& pngPath);
  // With `keep`, every frame drawFrame() shows is also kept (read back from the renderer) so that
  // writeLastFrame() can write it after the game has released its scene. Off by default.
  void setKeepLastFrame(bool keep);
  // Writes the last frame shown (kept since setKeepLastFrame(true)) as a PNG; with none kept yet,
  // the current frame, as writeScreenshot does.
  bool writeLastFrame(const std::string& pngPath);

  // The drawable size in pixels (larger than the window size on high-DPI screens).
  Size pixelSize() const;
  SDL_Window* sdlWindow() const { return window_; }
  Renderer& renderer() { return *renderer_; }

 private:
  Window() = default;
  // Window coordinates (screen units) → the runner's view pixels.
  Vec2 toView(int x, int y) const;
  void handle(const SDL_Event& event);
  void closed();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  WindowCallbacks callbacks_;
  bool pressed_ = false;
  int lastX_ = 0, lastY_ = 0;  // where the finger last was, in window coordinates
  bool focused_ = true;
  bool quit_ = false;
  bool quitReported_ = false;
  bool keepLastFrame_ = false;
  SDL_Surface* lastFrame_ = nullptr;  // the last frame shown, when kept
};

}  // namespace stage::sdl
