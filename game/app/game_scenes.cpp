/*
 * Fills one table with the function that builds each scene and hands it to the shared scene code,
 * so that scenes can open one another without including each other's headers. Only the functions
 * are stored; no scene is built here.
 */
#include "app/game_scenes.h"

#include "scenes/activities/arts_crafts/arts_crafts.h"
#include "scenes/activities/eating/eating.h"
#include "scenes/activities/festival/festival.h"
#include "scenes/activities/play_time/play_time.h"
#include "scenes/activities/room_cleaning/room_cleaning.h"
#include "scenes/activities/spa/spa.h"
#include "scenes/front/main_menu.h"
#include "scenes/front/selection.h"
#include "shared/scene_table.h"

namespace {

SceneTable gameScenes() {
  SceneTable scenes;
  scenes.mainMenu = MainMenu::createScene;
  // A scene that is just one layer uses the generic factory; MainMenu supplies its own.
  scenes.selection = createSceneWithLayer<GamePlaySceneSelection>;
  // Activities in the order the next buttons follow.
  scenes.activities = {{
      createSceneWithLayer<GamePlaySceneSpa>,
      createSceneWithLayer<GamePlaySceneRoomCleaning>,
      createSceneWithLayer<GamePlaySceneFestival>,
      createSceneWithLayer<GamePlaySceneEating>,
      createSceneWithLayer<GamePlayScenePlayTime>,
      createSceneWithLayer<GamePlaySceneArtsCrafts>,
  }};
  return scenes;
}

}  // namespace

void installGameScenes() {
  installSceneTable(gameScenes());
}
