// Scripts read from files, with their includes: `include FILE` plays the commands of another
// script file in its place, so scenarios share their walks through the game.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "runner/script.h"

namespace desktop {

// The largest script file a run reads, included files too, in bytes.
inline constexpr size_t kMaxScriptBytes = size_t{1} << 20;

// Every command of the script file at `path`, its includes in place. An included file's relative
// path is taken from the folder of the file that includes it. Nullopt with `error` set (the
// reason, without the path) when the script itself cannot be read. An include whose file cannot
// be read, or which would read a file that is being read already (an include loop), is an
// Invalid command at its line; so is an empty one.
//
// Commands of an included file carry the line of the script's include that brought them in and,
// in `source`, their file (named from the script's folder) and line there. To play the script's
// first N lines, play the commands whose `line` is at most N: an include brings all of its
// file's commands with it.
std::optional<std::vector<Command>> loadScript(const std::string& path, std::string& error);

// The lines of the script file at `path` that hold a command, as written, with the lines of its
// includes in place: loadScript's commands one to one, for a player that plays a script line by
// line (comments and blank lines are left out). An include that cannot be read stays as its own
// line, which is an error when played. Nullopt with `error` set when the script cannot be read.
std::optional<std::vector<std::string>> loadScriptLines(const std::string& path,
                                                        std::string& error);

}  // namespace desktop
