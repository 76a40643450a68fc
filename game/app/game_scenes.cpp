#include "app/game_scenes.h"

#include "scenes/activities/eating/eating.h"
#include "scenes/activities/spa/spa.h"
#include "scenes/front/main_menu.h"
#include "scenes/front/selection.h"
#include "shared/scene_table.h"

namespace {

std::shared_ptr<stage::Scene> createSelection() {
  return createSceneWithLayer<GamePlaySceneSelection>();
}

SceneTable gameScenes() {
  SceneTable scenes;
  scenes.mainMenu = MainMenu::createScene;
  scenes.selection = createSelection;
  // Activities in the order the next buttons follow; an empty entry opens the hub meanwhile.
  scenes.activities = {{
      GamePlaySceneSpa::createScene,  // 1 spa
      nullptr,                        // 2 room cleaning
      nullptr,                        // 3 festival
      GamePlaySceneEating::createScene,  // 4 eating
      nullptr,                        // 5 play time
      nullptr,                        // 6 arts and crafts
  }};
  return scenes;
}

}  // namespace

void installGameScenes() { installSceneTable(gameScenes()); }
