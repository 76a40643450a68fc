// The player's wall clock: frames shown at a steady rate, and how long the parts of a frame took.
#pragma once

#include <SDL.h>

#include <cmath>

namespace desktop {

class FrameClock {
 public:
  FrameClock() : frequency_(static_cast<double>(SDL_GetPerformanceFrequency())), next_(now()) {}

  // Seconds on a monotonic clock.
  double now() const { return static_cast<double>(SDL_GetPerformanceCounter()) / frequency_; }

  // Waits until `interval` seconds after the last frame's time. Far behind (a slow frame, a
  // debugger) it starts afresh instead of rushing to catch up. Returns whether the frame is on
  // time (false: it is late, and a caller that may skip drawing can).
  bool waitFor(double interval) {
    next_ += interval;
    const double at = now();
    if (at < next_) {
      SDL_Delay(static_cast<Uint32>(std::lround((next_ - at) * 1000.0)));
      return true;
    }
    if (at - next_ > 4 * interval) next_ = at;
    return at - next_ < interval;
  }

 private:
  double frequency_;
  double next_;
};

}  // namespace desktop
