#include "app/game_scenes.h"

#include "scenes/activities/arts_crafts/arts_crafts.h"
#include "scenes/activities/festival/festival.h"
#include "scenes/activities/play_time/play_time.h"
#include "scenes/activities/room_cleaning/room_cleaning.h"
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
      GamePlaySceneRoomCleaning::createScene,  // 2 room cleaning
      GamePlaySceneFestival::createScene,  // 3 festival
      nullptr,                        // 4 eating
      GamePlayScenePlayTime::createScene,  // 5 play time
      GamePlaySceneArtsCrafts::createScene,  // 6 arts and crafts
  }};
  return scenes;
}

}  // namespace

void installGameScenes() { installSceneTable(gameScenes()); }
