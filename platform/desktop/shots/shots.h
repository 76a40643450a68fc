// Pictures of the game drawn by the software rasterizer, with no display: a picture of every
// scene the demo reaches, and the runner's `shot FILE`. In every build (no window library).
#pragma once

#include <string>

#include "runner/commands.h"
#include "runner/runner.h"

namespace desktop {

// nursery shots DIR [--assets DIR] [--store DIR] [--log]: plays the demo headless and writes one
// picture of every scene it reaches, plus contact-sheet.png with all of them.
int shotsCommand(const CommandLine& line);

// Plays the demo headless into `dir` (one PNG per scene and contact-sheet.png). The run's status
// (2 after a script or content error); otherwise 1, after a message naming the path, when the
// pack is missing or the folder, a picture or the contact sheet cannot be written; else 0.
int writeDemoShots(const std::string& dir, RunOptions run);

// Makes `shot FILE` in run, check and demo scripts write real screenshots.
void installScreenshots();

}  // namespace desktop
