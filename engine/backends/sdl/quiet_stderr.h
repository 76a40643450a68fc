// Keeps what the libraries under SDL print on standard error off the console while it lives:
// ALSA's lines about a sound card that is not there, Wayland's about an unset XDG_RUNTIME_DIR.
// Those are expected on a machine with no sound card or no display, and SDL's own error text
// (SDL_GetError) still says what went wrong; callers report that in a line of their own.
#pragma once

namespace stage::sdl {

class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;  // the console's standard error, put back at the end; -1 if never moved
};

}  // namespace stage::sdl
