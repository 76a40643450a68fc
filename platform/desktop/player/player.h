// The desktop player: the game in an SDL2 window, and screenshots of it without a display.
#pragma once

#include <string>

#include "runner/commands.h"
#include "runner/runner.h"

namespace desktop {

// nursery [play] [--assets DIR] [--store DIR] [--log] [--shots DIR]: the game in a window; with
// no display, the demo headless, its screenshots written to --shots DIR (default
// ./nursery-shots).
int playCommand(const Arguments& args);

// nursery shots DIR [--assets DIR] [--store DIR] [--log]: plays the demo headless and writes one
// picture of every scene it reaches, plus contact-sheet.png with all of them.
int shotsCommand(const Arguments& args);

// Plays the demo headless into `dir` (one PNG per scene and contact-sheet.png); the run's status.
int writeDemoShots(const std::string& dir, RunOptions run);

// Makes `shot FILE` in run, check and demo scripts write real screenshots.
void installScreenshots();

}  // namespace desktop
