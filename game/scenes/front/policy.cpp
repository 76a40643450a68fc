/*
 * Puts the settings store into a known starting state, then swaps to the splash. Later scenes read
 * the same store, so values left by an earlier run are replaced before they look.
 */
#include "scenes/front/policy.h"

#include "scenes/front/splash.h"
#include "settings/settings_keys.h"
#include "shared/scene_table.h"
#include "stage/actions.h"
#include "stage/engine.h"
#include "stage/event_dispatcher.h"
#include "stage/log.h"
#include "stage/settings_store.h"
#include "stage/texture_cache.h"

std::shared_ptr<stage::Scene> Policy::createScene() {
  return createSceneWithLayer<Policy>();
}

bool Policy::init() {
  if (!loadAd::init()) return false;
  stage::textures().removeAll();
  stage::SettingsStore& store = stage::settings();
  // The flag and the height are cleared together, so the menu's poll waits for a fresh banner
  // report.
  keys::write(store, keys::scaleY, false);
  keys::write(store, keys::adData, 0);
  keys::write(store, keys::soundState, true);
  keys::write(store, keys::effectState, true);
  keys::write(store, keys::firstStart, true);
  // Reopens the touch gate, which a run that ended during the splash could have left shut.
  keys::write(store, keys::touchState, true);
  keys::write(store, keys::bannerAllowed, false);
  keys::write(store, keys::useCase, 2);
  keys::write(store, keys::load, 5);
  keys::write(store, keys::show, 1);
  return true;
}

void Policy::onEnter() {
  loadAd::onEnter();
  // The boot scene listens but never claims a touch.
  stage::TouchListener listener;
  listener.onTouchBegan = [this](const stage::Touch&) {
    isSceneTouchEnable();
    return false;
  };
  stage::events().addTouchListener(listener, this);
}

void Policy::onEnterTransitionDidFinish() {
  loadAd::onEnterTransitionDidFinish();
  stage::log("policy", "policy 1");
  // The splash is built inside the callback, so its init runs after the writes above.
  runAction(stage::seq(stage::delayTime(0.4),
                       stage::callFunc([this] { runScene(Splash::createScene()); })));
}
