/*
 * Collects frame times while shown and, once per batch, rebuilds the text, its boxes and the
 * window title. The player's view keeps a pointer to the box list, so the list is changed in
 * place.
 */
#include "player/overlay.h"

#include <cstdio>

#include "player/node_path.h"
#include "runner/monkey_stage.h"
#include "stage/engine.h"
#include "stage/node.h"
#include "stage/scene_runner.h"

namespace desktop {
namespace {

// Figures are averaged over this many frames, so that they can be read.
constexpr int kAveragedFrames = 15;
constexpr Uint32 kTitleEveryMs = 250;

// The text size for a drawable of `width` pixels: a font pixel is 2 output pixels at 960 wide.
int scaleFor(int width) {
  // For example, 1920 gives 4, 1280 gives 3 and 960 gives 2.
  return width >= 1800 ? 4 : width >= 1200 ? 3 : 2;
}

}  // namespace

stage::Vec2 windowToDesign(SDL_Window* window, int x, int y) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  const stage::Size view = stage::runner().windowSize();
  // A window without area would divide by zero below.
  if (w <= 0 || h <= 0) return {};
  // With a view 1920 wide in a window 960 wide, x = 480 becomes 960 before the conversion to
  // design units.
  return stage::runner().viewToGL({static_cast<float>(x) * view.width / static_cast<float>(w),
                                   static_cast<float>(y) * view.height / static_cast<float>(h)});
}

stage::Vec2 pointerInDesign(SDL_Window* window) {
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  return windowToDesign(window, x, y);
}

Overlay::Overlay(SDL_Window* window, bool log)
    : window_(window), title_(SDL_GetWindowTitle(window)), log_(log) {}

void Overlay::toggle() {
  shown_ = !shown_;
  if (!shown_) {
    boxes_.clear();
    // Empty text makes the next update after showing refresh at once.
    text_.clear();
    target_.clear();
    SDL_SetWindowTitle(window_, title_.c_str());
  }
  frames_ = 0;
  stepSum_ = drawSum_ = 0.0;
}

void Overlay::update(double stepSeconds, double drawSeconds, stage::Vec2 pointer) {
  if (!shown_) return;
  stepSum_ += stepSeconds;
  drawSum_ += drawSeconds;
  // The first frame shown is a batch of one; later batches take 15 frames.
  if (++frames_ < kAveragedFrames && !text_.empty()) return;
  const double step = stepSum_ / frames_ * 1000.0, draw = drawSum_ / frames_ * 1000.0;
  frames_ = 0;
  stepSum_ = drawSum_ = 0.0;

  const std::optional<std::string> path = scriptPathOf(nodeUnder(pointer));
  const std::string target = path ? *path : pointText(pointer);
  if (log_ && target != target_)
    std::fprintf(stderr, "[overlay] under the pointer: %s\n", target.c_str());
  target_ = target;
  char figures[96];
  std::snprintf(figures, sizeof figures, "step %.2f ms  draw %.2f ms", step, draw);
  text_ = std::string(figures) + "  " + target;

  int width = 0, height = 0;
  SDL_GetWindowSizeInPixels(window_, &width, &height);
  const int scale = scaleFor(width);
  boxes_ = textBoxes({figures, target}, scale * 4, scale * 4, scale);

  const Uint32 now = SDL_GetTicks();
  // Unsigned subtraction stays right when the tick counter wraps: from 4294967200 to 100 is 196
  // ms.
  if (now - titleAt_ >= kTitleEveryMs) {
    titleAt_ = now;
    SDL_SetWindowTitle(window_, (title_ + " | " + text_).c_str());
  }
}

}  // namespace desktop
