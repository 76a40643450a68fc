// The desktop player: the game in an SDL2 window, and screenshots of it without a display.
#pragma once

#include <string>

#include "runner/commands.h"
#include "runner/runner.h"

namespace desktop {

// nursery [play] [--assets DIR] [--store DIR] [--log] [--shots DIR] [--screenshot-on-exit PNG]:
// the game in a window; with no display, the demo headless, its screenshots written to --shots
// DIR (default ./nursery-shots). --screenshot-on-exit writes the last frame the window showed,
// however the game ends. 1 when the content pack is missing, the settings store cannot open or
// the exit screenshot cannot be written.
int playCommand(const CommandLine& line);

// nursery shots DIR [--assets DIR] [--store DIR] [--log]: plays the demo headless and writes one
// picture of every scene it reaches, plus contact-sheet.png with all of them.
int shotsCommand(const CommandLine& line);

// nursery sheet SCRIPT PNG [--assets DIR] [--store DIR] [--moments DIR]: plays SCRIPT headless;
// each `shot TITLE` in it is a moment of the scene's picture sheet (tools/scene_sheet), which
// lists every picture the scene showed at those moments (--moments keeps them, 01.png ...). 1
// when the sheet cannot be written; else the run's status.
int sheetCommand(const CommandLine& line);
inline constexpr OptionDef kMomentsOption{"--moments", "DIR",
                                          "keep each moment's picture in DIR (01.png, ...)"};

// Plays the demo headless into `dir` (one PNG per scene and contact-sheet.png). The run's status
// (2 after a script or content error); otherwise 1, after a message naming the path, when the
// pack is missing or the folder, a picture or the contact sheet cannot be written; else 0.
int writeDemoShots(const std::string& dir, RunOptions run);

// Makes `shot FILE` in run, check and demo scripts write real screenshots.
void installScreenshots();

}  // namespace desktop
