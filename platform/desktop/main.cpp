// nursery: the game on the desktop. Each subcommand lives in its own files; this is the table of
// them. A new subcommand is one entry: its name, a line on what it does, its positional
// arguments, its options and the function that runs it (runner/command_line.h).
#include <string>
#include <vector>

#include "build_settings.h"
#include "runner/command_line.h"
#include "runner/commands.h"
#include "runner/monkey.h"
#include "shots/shots.h"
#ifdef NURSERY_HAS_SHEETS
#include "sheets/sheet_command.h"
#endif
#ifdef NURSERY_HAS_PLAYER
#include "player/player.h"
#endif

// Lays the subcommands out as one table and hands it, with the arguments, to the shared
// command-line code. What the table holds depends on the build: play needs NURSERY_HAS_PLAYER and
// sheet needs NURSERY_HAS_SHEETS, the same macros that guard their headers. An option with nullptr
// in its middle field, such as --fullscreen, takes no value. The commands look their options up by
// spelling: playCommand asks for --size, --scene and --speed as strings, so a spelling changed
// here must change there too. Rules between options, such as --speed needing --script, are not in
// the table; playCommand checks them.
int main(int argc, char** argv) {
  using namespace desktop;
  // Comes before runProgram because a command does its work inside that call, so whatever is
  // installed here has to be in place by then. The play command, for one, puts defaultScreenshot()
  // into the options of a scripted or recorded session.
  installScreenshots();
  const Program program{
      "nursery",
      build_settings::kVersion,
      "the game on the desktop",
      {
#ifdef NURSERY_HAS_PLAYER
          {"play",
           "the game in a window (F3: the frame's step and draw time and the node under the "
           "pointer); without a display, the demo headless with its screenshots",
           {},
           {kAssetsOption,
            {"--store", "DIR", "the settings store's folder; default: the player's own"},
            kLogOption,
            {"--shots", "DIR", "without a display: where the screenshots go (nursery-shots)"},
            {"--screenshot-on-exit", "PNG", "write the last frame shown to PNG when the game ends"},
            {"--size", "WxH|DEVICE",
             "give the game a screen of WxH pixels, or a device's: phone (2400x1080), "
             "phone-16x9 (1920x1080), tablet (2048x1536), design (960x640); the window shows it "
             "at its shape, fitted to the desktop"},
            {"--fullscreen", nullptr, "fill the screen (the game's screen stretched to it)"},
            {"--scene", "NAME",
             "start at a scene after the launch's set-up, for development: menu, hub, spa, "
             "room-cleaning, festival, eating, play-time, arts-crafts, the trace's names, or an "
             "activity's "
             "number (1 to 6; 7 the hub)"},
            {"--script", "FILE",
             "play the runner script FILE in the window, to watch it (the trace goes to standard "
             "output); the window holds its last frame until closed"},
            {"--speed", "X", "with --script: X times the game's speed (default 1, up to 100)"},
            {"--record", "FILE",
             "write the session as a runner script that nursery run replays to the same trace "
             "(the game starts from a fresh store unless --store is given)"},
            {"--trace", "FILE", "with --script or --record: write the session's trace to FILE"}},
           playCommand},
#endif
          {"run",
           "play SCRIPT headless and write its trace (platform/desktop/RUNNER.md)",
           {"SCRIPT"},
           {kTraceOption, kStoreOption, kAssetsOption, kLogOption},
           runCommand},
          {"demo",
           "play the built-in demo headless: a line per scene it reaches",
           {},
           {kTraceOption, kStoreOption, kAssetsOption, kLogOption},
           demoCommand},
          {"check",
           "play SCRIPT headless and check its trace against EXPECT",
           {"SCRIPT", "EXPECT"},
           {kTraceOption, kStoreOption, kAssetsOption, kLogOption},
           checkCommand},
          {"expect", "check a trace file against EXPECT", {"TRACE", "EXPECT"}, {}, expectCommand},
          {"monkey",
           "play random input through the whole game; stop at the first crash, missing content "
           "or stuck state",
           {},
           {{"--seed", "N", "the run's seed (required): the same seed plays the same run"},
            {"--events", "M", "how many random events to play (default 10000)"},
            {"--trace", "FILE", "write the trace of the launch under way to FILE"},
            {"--script-out", "FILE", "write the launch under way as a script for nursery run"},
            kStoreOption,
            kAssetsOption,
            kLogOption,
            {"--require-every-activity", nullptr, "fail when an activity was never entered"},
            {"--stuck-seconds", "S", "how long the game may answer nothing (default 60)"},
            {"--verbose", nullptr, "list the doors learnt and the sounds played at the end"},
            {"--from", "SCRIPT",
             "play SCRIPT up to a line the seed chooses in the first launch, then go random"},
            {"--tally", "FILE", "write the endings reached to FILE, a count a line"}},
           monkeyCommand},
          {"shots",
           "play the demo headless and write a picture of every scene, and a contact sheet, to DIR",
           {"DIR"},
           {kAssetsOption, kStoreOption, kLogOption},
           shotsCommand},
#ifdef NURSERY_HAS_SHEETS
          {"sheet",
           "play SCRIPT headless and write the picture sheet of its scene: each shot in it a "
           "moment, then every picture shown",
           {"SCRIPT", "PNG"},
           {kAssetsOption, kStoreOption, kMomentsOption},
           sheetCommand},
#endif
      },
#ifdef NURSERY_HAS_PLAYER
      "play",
#else
      nullptr,
#endif
  };
  // argv + 1 leaves out the program's own name: "nursery check a b" passes the three strings
  // check, a and b, and a bare "nursery" passes an empty list. The last field of the table is
  // "play" only when the play entry is compiled in, and null otherwise, so it does not name an
  // entry the table lacks. The table is a local of main and so outlives this call. The result
  // becomes the exit status of the process.
  return runProgram(program, Arguments(argv + 1, argv + argc), stdout, stderr);
}
