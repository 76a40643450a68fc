// The desktop player: the game in an SDL2 window, drawn by the GLES2 renderer (window_view.h).
#pragma once

#include "runner/commands.h"

namespace desktop {

// nursery [play] [--assets DIR] [--store DIR] [--log] [--shots DIR] [--screenshot-on-exit PNG]
//               [--size WxH|DEVICE] [--fullscreen] [--scene NAME]
//               [--script FILE [--speed X] | --record FILE] [--trace FILE]:
// the game in a window; with no display, the demo headless, its screenshots written to --shots
// DIR (default ./nursery-shots), or a --script played headless as nursery run plays it.
// --screenshot-on-exit writes the last frame the window showed, however the game ends; --size
// gives the game a screen of its own size (window_shape.h); --scene starts at a scene of the
// scene table (scene_choice.h); --script and --record are runner sessions in the window
// (window_session.h); F3 shows the overlay (overlay.h). 1 when the content pack is missing, the
// settings store cannot open, a file cannot be read or written, or the exit screenshot cannot
// be written; 64 for options that do not go together.
int playCommand(const CommandLine& line);

}  // namespace desktop
