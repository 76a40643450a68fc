// The developer's overlay of the window, switched on and off with F3: how long the frame's step
// and its drawing took, and the node under the pointer as a runner script names it (its path,
// or the design coordinates where no node can be named). The text is drawn over the frame's top
// left corner and shown in the window's title; with --log each new node under the pointer is
// also written to the console.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "player/overlay_boxes.h"
#include "stage/geometry.h"

namespace desktop {

class Overlay {
 public:
  // The key that switches it.
  static constexpr SDL_Keycode kKey = SDLK_F3;

  Overlay(SDL_Window* window, bool log);
  bool shown() const { return shown_; }
  void toggle();
  // A frame's figures, in seconds, and where the pointer is (design units); with the overlay
  // shown, the text and the boxes are made again (the title at most four times a second).
  void update(double stepSeconds, double drawSeconds, stage::Vec2 pointer);
  // The text as it stands: "step 0.42 ms  draw 3.10 ms  baby1/centerBone_0".
  const std::string& text() const { return text_; }
  // What to draw over the frame, for a drawable `width` pixels wide; none while hidden.
  const std::vector<OverlayBox>& boxes() const { return boxes_; }

 private:
  SDL_Window* window_;
  std::string title_;
  bool log_;
  bool shown_ = false;
  std::string text_;
  std::string target_;
  std::vector<OverlayBox> boxes_;
  double stepSum_ = 0.0, drawSum_ = 0.0;
  int frames_ = 0;
  Uint32 titleAt_ = 0;
};

// A point of the window (screen units, y down) in design units: through the runner's view pixels,
// as a finger's touch goes.
stage::Vec2 windowToDesign(SDL_Window* window, int x, int y);
// Where the mouse pointer is, in design units.
stage::Vec2 pointerInDesign(SDL_Window* window);

}  // namespace desktop
