// The desktop player: the game in an SDL2 window, drawn by the GLES2 renderer (window_view.h).
#pragma once

#include "runner/commands.h"

namespace desktop {

// nursery [play] [--assets DIR] [--store DIR] [--log] [--shots DIR] [--screenshot-on-exit PNG]:
// the game in a window; with no display, the demo headless, its screenshots written to --shots
// DIR (default ./nursery-shots). --screenshot-on-exit writes the last frame the window showed,
// however the game ends. 1 when the content pack is missing, the settings store cannot open or
// the exit screenshot cannot be written.
int playCommand(const CommandLine& line);

}  // namespace desktop
