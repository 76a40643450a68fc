// The headless runner: plays a script against the real game, from the real launch on, and
// writes what the game did to a trace.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runner/script.h"
#include "runner/trace.h"
#include "stage/geometry.h"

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
  // Called just before (false) and just after (true) each touch begin is handed to the stage,
  // with no frame in between (the monkey tells from it whether the touch had any effect).
  std::function<void(bool after)> aroundTouchBegan;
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

// One run, played a command at a time: what runScript does, for callers that choose each
// command after looking at the stage (the monkey). The session owns the engine from open() to
// finish() (or its destruction); only one may be open at a time.
class Session {
 public:
  Session(const RunOptions& options, TraceSink& sink);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Opens the settings store and sets the stage up with a window of `window` pixels; false
  // (after a message on standard error) when no store could be opened. The game's random
  // generator is put back to the state a fresh process starts with.
  bool open(stage::Size window);
  // Plays one command, launching the game first when the command needs it. Does nothing once
  // the run has stopped. A window command is ignored (the window is open()'s).
  void execute(const Command& command);
  // Launches the game if no command did, tears the stage down and returns the exit status.
  int finish();
  // Stops the run where it is, as if its script ended there (a window closed while a script
  // plays in it): the command under way steps no further frame, nothing more is traced, and
  // finish() launches nothing and returns the status the run had.
  void interrupt();

  bool stopped() const;  // the game quit or the run failed
  bool exited() const;   // the game quit
  bool failed() const;   // a script or content error
  bool launched() const;
  bool touching() const;  // the run's finger is down

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// Plays `commands` (from loadScript or parseScript) and returns the exit status. The run owns the
// engine while it lasts: it resets it on entry and on exit. Once the sink has failed no further
// command is played (the caller tells of the lost trace).
int runScript(const std::vector<Command>& commands, const RunOptions& options, TraceSink& sink);

}  // namespace desktop
