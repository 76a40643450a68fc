// What the monkey reads off the stage, and how it writes points and settings (the desktop
// player's recorder writes them the same way).
#pragma once

#include <cstdint>
#include <string>

#include "stage/geometry.h"
#include "stage/settings_store.h"

namespace stage {
class Node;
}

namespace desktop {

inline constexpr float kMonkeyWidth = 960.0f;  // the design area
inline constexpr float kMonkeyHeight = 640.0f;

// "X,Y" with two decimals: what the script holds, so the run and its replay touch one point.
std::string pointText(stage::Vec2 p);
// The set command that writes `entry` back.
std::string settingLine(const stage::SettingEntry& entry);
// Within the design area (a real finger cannot leave the window).
stage::Vec2 clampToScreen(stage::Vec2 p);

// Everything about the stage a touch handler can change at once, folded into one number: the
// fade, the listeners, and each node's position, scale, rotation, visibility, opacity, z-order,
// children, running actions and picture, and whether an emitter is active.
uint64_t stageFingerprint();

// Whether `node` or one below it is an exit menu.
bool holdsExitMenu(const stage::Node* node);
// Whether the exit menu's "yes" can be touched: shown, with its centre on the screen.
bool exitButtonOnScreen(stage::Node* scene);
// Whether a touch at `point` lands on a "yes" that quits the game (the exit menu's, or the main
// menu overlay's exit panel's), shown.
bool quitsAt(stage::Node* scene, stage::Vec2 point);
// Whether the scene's touch gate is open: "touchState" true, "touchStateParentScene" false.
bool gateOpen();

// The level-end overlay's buttons once its celebration has played and it takes touches; all null
// while there is no such overlay on `scene`.
struct LevelEndButtons {
  stage::Node* replay = nullptr;
  stage::Node* next = nullptr;
  stage::Node* home = nullptr;
};
LevelEndButtons levelEndButtons(stage::Node* scene);
// The name of the overlay button whose box holds `point` ("replay", "next", "home"), else "".
std::string levelEndButtonAt(stage::Node* scene, stage::Vec2 point);

// The grown-ups' gate's answer button that holds the right number, while a gate is up; else null.
stage::Node* gateRightAnswer();
// Whether a grown-ups' gate is up.
bool gateUp();

}  // namespace desktop
