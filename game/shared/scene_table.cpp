#include "shared/scene_table.h"

#include <array>

#include "scenes/activities/spa/spa.h"
#include "scenes/front/main_menu.h"
#include "scenes/front/selection.h"

namespace {

using SceneFactory = std::shared_ptr<stage::Scene> (*)();

struct ActivityEntry {
  int number;
  SceneFactory create;
  // True while the activity is not built yet: its entry opens the selection hub instead, so no
  // button leaves the player stuck.
  bool temporary;
};

// Activities in the order the next buttons follow.
const std::array<ActivityEntry, 7> kActivities = {{
    {1, GamePlaySceneSpa::createScene, false},  // spa
    {2, createSelectionScene, true},  // room cleaning
    {3, createSelectionScene, true},  // festival
    {4, createSelectionScene, true},  // eating
    {5, createSelectionScene, true},  // play time
    {6, createSelectionScene, true},  // arts and crafts
    {7, createSelectionScene, false},
}};

}  // namespace

std::shared_ptr<stage::Scene> createMainMenuScene() { return MainMenu::createScene(); }

std::shared_ptr<stage::Scene> createSelectionScene() {
  return createSceneWithLayer<GamePlaySceneSelection>();
}

std::shared_ptr<stage::Scene> createActivityScene(int n) {
  for (const ActivityEntry& entry : kActivities) {
    if (entry.number == n) return entry.create();
  }
  return nullptr;
}
