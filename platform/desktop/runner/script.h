// Replay scripts: one command a line (RUNNER.md lists the language).
//
// Parsing never fails as a whole: a line that is not a command becomes an Invalid command holding
// the message, so the run can report it with its line number when it gets there. A script read
// from a file (script_file.h) has its include commands replaced by the commands of the files
// they name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stage/geometry.h"
#include "stage/settings_store.h"

namespace desktop {

// Where a touch goes or what a dump looks at.
struct Target {
  enum class Kind {
    Point,    // design coordinates "X,Y"
    Path,     // node names joined by '/'
    Picture,  // "@picture": the visible node showing it, topmost
  };
  Kind kind = Kind::Point;
  stage::Vec2 point;               // Point
  std::vector<std::string> names;  // Path: the components
  std::string picture;             // Picture: without the '@'
  std::string text;                // as written in the script
};

enum class Op {
  Invalid,
  Window,
  Wait,
  Frames,
  Tap,
  Down,
  Move,
  Up,
  Cancel,
  Drag,
  Key,
  Bridge,
  Background,  // the app leaves the foreground: the frame loop stops
  Foreground,  // the app returns: the frame loop restarts
  Set,
  Dump,
  Settings,
  Shot,
  Include,  // as parsed; loadScript (script_file.h) puts the included commands in its place
};

struct Command {
  // The line of the script that was run: for a command of an included file, the line of the
  // script's include that brought it in.
  int line = 0;
  // "" for the script's own lines; for a command of an included file, that file (named from the
  // script's folder) and its line there: "preludes/hub.script:3". Messages about the command
  // start with it.
  std::string source;
  Op op = Op::Invalid;
  std::string message;        // Invalid: what is wrong
  stage::Size window;         // Window
  double seconds = 0.0;       // Wait
  int64_t count = 0;          // Frames: frames; Move: events
  Target target;              // Tap, Down, Move, Drag (from), Dump
  Target to;                  // Drag
  int keyCode = 0;            // Key
  std::string text;           // Bridge: the message; Set: the key; Shot, Include: the file
  stage::SettingValue value;  // Set
};

// Keywords of the key command and their key codes.
inline constexpr struct {
  const char* name;
  int code;
} kKeys[] = {{"back", 6}, {"backspace", 7}};

// The longest line a script may hold, in characters (a "\r" before the line end not counted).
inline constexpr size_t kMaxLineLength = 65536;
// The largest window a script may ask for, in pixels each way.
inline constexpr int64_t kMaxWindowPixels = 16384;
// How far from the origin coordinates in a script may be, in design units each way.
inline constexpr double kMaxCoordinate = 1.0e6;
// The longest wait a script may ask for, in seconds.
inline constexpr double kMaxWaitSeconds = 1.0e6;
// The most frames one frames or move command may ask for.
inline constexpr int64_t kMaxCount = 100000000;

// Parses `text` as a target; false (with `error` set) when it is none.
bool parseTarget(const std::string& text, Target& target, std::string& error);

// Parses one line. Returns false for a line that holds no command (blank or a comment). A window
// command is accepted only when `first` is true (no command came before it).
bool parseLine(const std::string& line, int number, bool first, Command& command);

// Every command of `text`, in order; lines end with "\n" (a "\r" before it is dropped). A window
// command is taken only as the first command of the text, and only when `first` is true (no
// command comes before the text). An include stays an Include command: a script read from a file
// has them replaced by loadScript (script_file.h); played as it stands, one is a script error.
std::vector<Command> parseScript(const std::string& text, bool first = true);

// The message of an include command played without its file read in.
inline constexpr const char* kIncludeWithoutFile = "include needs a script read from a file";

}  // namespace desktop
