/*
 * Finds a row of kSceneChoices from its text and builds a new scene from a row, the main menu
 * through one creator and the numbered scenes through another.
 */
#include "player/scene_choice.h"

#include <string>

#include "shared/scene_table.h"
#include "stage/scene.h"

namespace desktop {

const SceneChoice* findSceneChoice(const std::string& name) {
  for (const SceneChoice& choice : kSceneChoices) {
    // Numbers are compared as text: "7" finds the hub, "07" nothing, and the menu's 0 is not
    // accepted.
    if (name == choice.name || name == choice.className ||
        (choice.number > 0 && name == std::to_string(choice.number))) {
      return &choice;
    }
  }
  return nullptr;
}

std::string sceneChoiceNames() {
  std::string names;
  for (const SceneChoice& choice : kSceneChoices) {
    if (!names.empty()) names += ", ";
    names += choice.name;
  }
  return names;
}

std::shared_ptr<stage::Scene> createChosenScene(const SceneChoice& choice) {
  return choice.number == 0 ? createMainMenuScene() : createActivityScene(choice.number);
}

}  // namespace desktop
