#include "scenes/front/selection.h"

#include "shared/scene_table.h"
#include "stage/engine.h"
#include "stage/event_dispatcher.h"

void GamePlaySceneSelection::onEnter() {
  loadAd::onEnter();
  stage::TouchListener listener;
  listener.swallowTouches = true;
  listener.onTouchBegan = [this](const stage::Touch&) {
    if (!isSceneTouchEnable()) return false;
    stage::events().removeAllListeners();
    runScene(createMainMenuScene());
    return false;
  };
  stage::events().addTouchListener(listener, this);
}
