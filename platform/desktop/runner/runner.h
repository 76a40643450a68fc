// The headless runner: plays a script against the real game, from the real launch on, and
// writes what the game did to a trace.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runner/script.h"
#include "runner/trace.h"

namespace desktop {

struct RunOptions {
  std::string assetRoot;  // the content pack's folder
  std::string storeDir;   // the settings store's folder; "" = a fresh one, removed afterwards
  bool log = false;       // trace the debug log as "log" events
  // Writes a picture of the stage as it is now to a PNG; false when it cannot. Unset (a build
  // without the desktop player): the `shot` command writes an error event and the run goes on.
  std::function<bool(const std::string& path)> screenshot;
  // Called after every frame the run steps (the `shots` command takes its pictures from it).
  std::function<void()> afterFrame;
};

// The screenshot writer that `run`, `check` and `demo` give their runs; the desktop player
// installs one at start-up when it is built in.
void setDefaultScreenshot(std::function<bool(const std::string& path)> screenshot);
const std::function<bool(const std::string& path)>& defaultScreenshot();

// Exit statuses of a run.
inline constexpr int kRunOk = 0;           // the end of the script, or the game quit
inline constexpr int kRunCannotStart = 1;  // no settings store could be opened
inline constexpr int kRunScriptError = 2;  // a script error or a content error

// The message of the error event a shot command writes until screenshots exist.
inline constexpr const char* kShotUnavailable = "screenshots need the desktop player";

// Plays `commands` (from parseScript) and returns the exit status. The run owns the engine while
// it lasts: it resets it on entry and on exit.
int runScript(const std::vector<Command>& commands, const RunOptions& options, TraceSink& sink);

}  // namespace desktop
