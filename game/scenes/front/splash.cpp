/*
 * Marks the promotion downloads as absent, puts up the loading pictures and opens the main menu
 * after a fixed delay. The bar is a still picture: no progress is measured, and a single delayed
 * action sets the time.
 */
#include "scenes/front/splash.h"

#include "settings/settings_keys.h"
#include "shared/scene_table.h"
#include "stage/actions.h"
#include "stage/engine.h"
#include "stage/event_dispatcher.h"
#include "stage/log.h"
#include "stage/scene_runner.h"
#include "stage/settings_store.h"
#include "stage/sprite.h"
#include "stage/texture_cache.h"

std::shared_ptr<stage::Scene> Splash::createScene() {
  return createSceneWithLayer<Splash>();
}

bool Splash::init() {
  if (!loadAd::init()) return false;
  stage::textures().removeAll();
  stage::SettingsStore& store = stage::settings();
  // kNoneText is the word "NULL", not an empty string, so a reader must compare with that word to
  // find nothing cached.
  keys::write(store, keys::rulesMetaResponce, keys::kNoneText);
  keys::write(store, keys::rulesExitMetaResponce, keys::kNoneText);
  keys::write(store, keys::exitImagePath, keys::kNoneText);
  keys::write(store, keys::adImagePath, keys::kNoneText);
  keys::write(store, keys::newImagePath, keys::kNoneText);
  keys::write(store, keys::laodingImages, true);
  keys::write(store, keys::downloadAdImageComplete, false);
  keys::write(store, keys::downloadExitImageComplete, false);
  keys::write(store, keys::downloadThumbImageComplete, false);
  stage::log("splash", "splash entry here  splash entry here....1");
  showLoading();
  return true;
}

void Splash::showLoading() {
  disableSceneTouch();
  setSceneScale(this);
  stage::log("splash", "splash entry here  splash entry here....2");
  const stage::Size visible = stage::runner().visibleSize();
  // For 960 by 640 visible, the centre is 480,320 and the bar sits at 480,102.4, as 0.34 of 640 is
  // 217.6.
  centre_ = {visible.width / 2, visible.height / 2};
  barPosition_ = {visible.width / 2, visible.height / 2 - 0.34f * visible.height};

  background_ = add(stage::Sprite::create("adLoading/bg.png"), 30);
  background_->setPosition(480, 320);
  title_ = add(stage::Sprite::create("adLoading/title.png"), 30);
  title_->setPosition(centre_);
  stage::Sprite* bar = add(stage::Sprite::create("adLoading/loading.png"), 30);
  bar->setPosition(barPosition_);
  // Turns the background a quarter when the visible area is taller than wide.
  if (visible.width < visible.height) background_->setRotation(90);

  runAction(stage::seq(stage::delayTime(3.0), stage::callFunc([this] {
                         stage::log("splash", "Main Call");
                         // Must come before the menu is built, because MainMenu::init registers
                         // its own listeners and a later clean-up would remove them.
                         stage::events().removeAllListeners();
                         runScene(createMainMenuScene());
                       })));
}
