// The monkey: a seeded random player over the whole game.
//
// It plays random input through the real game, the way the headless runner plays a script (it
// drives a runner Session one command at a time, so every event is a script line). Much of it
// follows the game's hints (HintWatch): it taps what the game pulses, blinks, shakes or points
// at, picks up what answers a pick-up, carries it over the nodes around and rubs it where the
// game starts its rubbing noise, and waits for the chain it started; so random play gets through
// the activities to their level ends. The rest is wide: taps and drags on random points and on
// random visible nodes, long rubs over one node, held touches that are cancelled or interrupted,
// back and backspace keys, pauses, background/foreground, and bridge messages (the ones the game
// understands with random values, and garbage). A run may start deep: the first launch plays a
// scenario script up to a line the seed chooses (MonkeyOptions::fromScript). Its
// random numbers are its own; the game's generator starts each session from the state a fresh
// process starts with, so the same seed replays the same run and any session replays as a
// script with `nursery run`.
//
// A run is a chain of sessions: a session is one launch of the game; when the game quits (the
// exit menu's "yes") the next session launches it again on the same settings store. Each
// session's script begins with `window` and `set` lines that rebuild the store as the session
// found it.
//
// Findings (the run stops at the first one, non-zero):
//   - a crash: the sanitizers or the process's death (the seed is printed before the run starts);
//   - missing content in strict mode (the runner's error event);
//   - a stuck state, one of:
//     * touches: for `stuckSeconds` of simulated time in one scene, at least kStuckTouches touch
//       begins arrived while the scene's touch gate was open ("touchState" true,
//       "touchStateParentScene" false) and no privacy notice held them ("isAdShowing" false),
//       and none of them answered: no listener claimed it, the
//       stage did not change while it was dispatched (positions, scales, rotation, visibility,
//       opacity, pictures, z-orders, children, running actions, emitters, listeners, a scene
//       change asked for) and nothing was traced during the dispatch;
//     * gate: the touch gate stayed closed for `stuckSeconds` in one scene although at least
//       kStuckBacks back keys and kStuckTouches touches arrived meanwhile;
//     * exit menu: in a scene that holds an exit menu, two back presses 0.6 s apart never bring
//       "statusExit" true, or one more does not close the panel again (both flags false 0.6 s
//       later);
//     * notice: "isAdShowing" has held the touches for `stuckSeconds` and kStuckTouches touches,
//       and the notice's cross and OK (each shown "cross" and "btnOk") do not clear it;
//     * fade: a scene change that has not finished after kStuckFadeSeconds, or no running scene.
//   - with requireEveryActivity: an activity whose house opens it was never entered in the run;
//   - in a build with the grown-ups' gate: a URL opened other than by the gate's right answer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "runner/commands.h"

namespace desktop {

class CommandLine;

struct MonkeyOptions {
  uint64_t seed = 1;
  int64_t events = 10000;
  std::string assetRoot;
  std::string storeDir;    // "" = a temporary store for the whole run, removed at the end
  std::string tracePath;   // the trace of the session under way, rewritten at each launch
  std::string scriptPath;  // the script of the session under way, rewritten at each launch
  bool log = false;        // trace the debug log (with tracePath)
  bool requireEveryActivity = false;
  bool verbose = false;  // list the doors learnt and the sounds played at the end
  double stuckSeconds = 60.0;
  // How often a touch may start on a node already known to leave the scene (a door): the
  // monkey learns doors as it goes and mostly avoids them, so it stays long enough in each
  // scene to get somewhere, and still goes through every door now and then.
  double doorChance = 0.02;
  // A scenario script to start from: the first launch plays it up to a line the seed chooses
  // (a line holding a command), then goes on at random. "" = start at the launch.
  std::string fromScript;
  // Where to write the run's tally of endings (tallyLines), "" = nowhere.
  std::string tallyPath;
};

inline constexpr int kStuckTouches = 30;
inline constexpr int kStuckBacks = 3;
inline constexpr double kStuckFadeSeconds = 10.0;

// Exit statuses of a monkey run.
inline constexpr int kMonkeyOk = 0;
inline constexpr int kMonkeyCannotStart = 1;
inline constexpr int kMonkeyContentError = 2;
inline constexpr int kMonkeyStuck = 3;
inline constexpr int kMonkeyUnreached = 4;
inline constexpr int kMonkeyUngatedUrl = 5;  // a URL opened without the gate's right answer

// What the run did in one activity.
struct ActivityTally {
  int entries = 0;
  int levelEnds = 0;  // the celebration of its last task (the game end in the last activity)
  int replay = 0;     // the level-end overlay's buttons pressed (the scene then changed)
  int next = 0;
  int home = 0;
  int loops = 0;  // rounds of its games completed (an activity that loops)
};
struct MonkeyReport {
  int status = kMonkeyOk;
  std::string finding;  // "" when none
  int64_t events = 0;   // monkey events played
  int64_t commands = 0;
  int sessions = 0;
  double simulatedSeconds = 0.0;  // over all sessions
  std::map<std::string, int> sceneVisits;
  std::map<std::string, int64_t> sceneEvents;       // events played in each scene
  std::map<std::string, int> sounds;                // effects asked for, by file
  int doors = 0;                                    // nodes learnt to leave their scene
  std::map<std::string, ActivityTally> activities;  // by scene name
  int fromLine =
      0;  // the --from script's command (its includes' in place) the first launch went random after
  int gatesShown = 0;  // grown-ups' gates put up
  int gatesAnsweredRight = 0;
  int urlsOpened = 0;
};

// The activity scenes in the order the game offers them.
inline constexpr const char* kActivityScenes[] = {
    "GamePlaySceneSpa",    "GamePlaySceneRoomCleaning", "GamePlaySceneFestival",
    "GamePlaySceneEating", "GamePlayScenePlayTime",     "GamePlaySceneArtsCrafts"};

// The report's endings as lines of "WHAT COUNT", for a tally file that several runs sum up:
//   entries SCENE N, level_end SCENE N, replay SCENE N, next SCENE N, home SCENE N,
//   loops SCENE N, game_end N, gates_shown N, gates_right N, urls N.
std::string tallyLines(const MonkeyReport& report);
// How often the last activity's end, the game's, was reached.
int gameEnds(const MonkeyReport& report);

// From now on a crash (a fatal signal, or a sanitizer's report) ends with the line
//   monkey: seed N: CRASH during event E (launch L); --script-out holds that launch up to it
// on standard error, naming the event of the run under way.
void installMonkeyCrashReport(uint64_t seed);

// Plays the run; progress and the finding go to `out`.
MonkeyReport runMonkey(const MonkeyOptions& options, std::FILE* out);

// The monkey command once its options are read: prints the seed, plays the run with the crash
// report installed, prints the summary and the finding, and returns the run's status.
int monkeyMain(const MonkeyOptions& options);

// The `monkey` subcommand: reads its options (NURSERY_ASSET_DIR by default for --assets), then
// monkeyMain. --seed is required.
int monkeyCommand(const CommandLine& line);

}  // namespace desktop
