// Runner sessions in the desktop window (runner/runner.h): a script played where it can be
// watched (`nursery play --script`), and a session played by hand and written down as a script
// (`nursery play --record`). Either is the headless runner's own run, the same launch, the same
// frames of 1/30 s of simulated time and the same trace, with each frame also drawn in the window
// and the game's sounds played; so a recorded script replays in `nursery run` to the trace the
// session wrote, byte for byte.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "runner/runner.h"
#include "runner/script.h"
#include "stage/geometry.h"

namespace stage::sdl {
class Window;
}

namespace desktop {

class Overlay;
class WindowView;

struct WindowRun {
  stage::sdl::Window& window;
  WindowView& view;
  Overlay& overlay;
  RunOptions options;  // the pack, the store, the log
  TraceSink& sink;
};

// Plays `commands` at `speed` times the game's 30 frames a second (frames are left undrawn when
// the window cannot keep up). The mouse does not reach the game. When the script has ended the
// window holds its last frame, and the console says so, until it is closed; closing it earlier
// stops the script there. Returns the run's exit status (runner.h).
int playScriptInWindow(WindowRun& run, const std::vector<Command>& commands, double speed);

// Plays the game from its launch on a screen of `pixels`, fed by the mouse (one finger) and the
// keys (Escape = back, Backspace = key 7), until the window is closed or the game ends, and writes
// every command it plays to `script` as it goes (flushed line by line): a window command, set
// commands for what the store held, then the touches (a tap or a touch's start by the node path
// of a small node under the finger (a button, a tool; at most 240 design units each way), which it
// then touches at the node's centre as the replay will; by design coordinates otherwise), keys and
// frames. At most one touch or key a frame: what comes faster waits for the next frame (moves
// between two frames are one move). Leaving the window does not pause the game. Returns the run's
// exit status.
int recordInWindow(WindowRun& run, stage::Size pixels, std::FILE* script);

}  // namespace desktop
