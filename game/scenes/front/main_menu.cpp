#include "scenes/front/main_menu.h"

#include "settings/settings_keys.h"
#include "shared/scene_table.h"
#include "stage/engine.h"
#include "stage/event_dispatcher.h"
#include "stage/settings_store.h"

bool MainMenu::init() {
  if (!loadAd::init()) return false;
  keys::write(stage::settings(), keys::sceneTurn, 0);
  return true;
}

void MainMenu::onEnter() {
  loadAd::onEnter();
  stage::TouchListener listener;
  listener.swallowTouches = true;
  listener.onTouchBegan = [this](const stage::Touch&) {
    if (!isSceneTouchEnable()) return false;
    stage::events().removeAllListeners();
    runScene(createSelectionScene());
    return false;
  };
  stage::events().addTouchListener(listener, this);
}
