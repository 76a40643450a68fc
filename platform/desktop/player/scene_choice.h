// The scenes `nursery play --scene NAME` can start at: every scene of the game's scene table,
// by a short name, by the name the trace gives it (its layer's class) or by its number (the
// activities 1 to 6, 7 the hub): whatever class the table's slot holds.
#pragma once

#include <memory>
#include <string>

namespace stage {
class Scene;
}

namespace desktop {

struct SceneChoice {
  const char* name;       // "spa"
  const char* className;  // "GamePlaySceneSpa": the trace's scene name
  int number;             // 0 the main menu; the activity numbers 1 to 6; 7 the hub
};

inline constexpr SceneChoice kSceneChoices[] = {
    {"menu", "MainMenu", 0},
    {"hub", "GamePlaySceneSelection", 7},
    {"spa", "GamePlaySceneSpa", 1},
    {"room-cleaning", "GamePlaySceneRoomCleaning", 2},
    {"festival", "GamePlaySceneFestival", 3},
    {"eating", "GamePlaySceneEating", 4},
    {"play-time", "GamePlayScenePlayTime", 5},
    {"arts-crafts", "GamePlaySceneArtsCrafts", 6},
};

// The choice named `name` (short name, class name or number), or null.
const SceneChoice* findSceneChoice(const std::string& name);
// "menu, hub, spa, ...".
std::string sceneChoiceNames();
// A new scene of `choice`, built through the game's scene table (which the application object
// installs); null when the table does not have it.
std::shared_ptr<stage::Scene> createChosenScene(const SceneChoice& choice);

}  // namespace desktop
