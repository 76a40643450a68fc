// nursery sheet: a scene's picture sheet (tools/scene_sheet) from a script that plays it. Built
// where the content tools' picture rendering is (not in a cross build).
#pragma once

#include "runner/command_line.h"

namespace desktop {

// nursery sheet SCRIPT PNG [--assets DIR] [--store DIR] [--moments DIR]: plays SCRIPT headless;
// each `shot TITLE` in it is a moment of the scene's picture sheet (tools/scene_sheet), which
// lists every picture the scene showed at those moments (--moments keeps them, 01.png ...). 1
// when the sheet cannot be written; else the run's status.
int sheetCommand(const CommandLine& line);
inline constexpr OptionDef kMomentsOption{"--moments", "DIR",
                                          "keep each moment's picture in DIR (01.png, ...)"};

}  // namespace desktop
