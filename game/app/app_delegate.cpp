/*
 * Sets up the view, builds the first scene, resets the per-run settings and starts the scene, then
 * passes later platform events to the engine. The scene table goes in when the delegate is
 * constructed, so it is there before any launch builds a scene. The launch and each window resize
 * refresh one cached screen height, which the bridge's incoming handler reads instead of asking
 * the view.
 */
#include "app/app_delegate.h"

#include <atomic>
#include <cmath>

#include "app/game_scenes.h"
#include "bridge/bridge_messages.h"
#include "scenes/front/policy.h"
#include "settings/settings_keys.h"
#include "shared/device_metrics.h"
#include "stage/engine.h"
#include "stage/file_search.h"
#include "stage/log.h"
#include "stage/scene.h"
#include "stage/scene_runner.h"
#include "stage/settings_batch.h"
#include "stage/settings_store.h"

namespace {

// Stays 0 until the launch or a window size report first fills it.
std::atomic<int> g_deviceSceneHeight{0};

// A function-local static exists from its first use, so setFirstSceneFactory() may run before the
// launch. While it is empty, buildFirstScene() falls back to Policy.
AppDelegate::FirstSceneFactory& firstSceneFactory() {
  static AppDelegate::FirstSceneFactory factory;
  return factory;
}

std::shared_ptr<stage::Scene> buildFirstScene() {
  if (firstSceneFactory()) return firstSceneFactory()();
  return Policy::createScene();
}

void rememberDeviceSceneHeight() {
  g_deviceSceneHeight = currentDeviceSceneHeight();
}

}  // namespace

AppDelegate::AppDelegate() {
  installGameScenes();
}
AppDelegate::~AppDelegate() = default;

void AppDelegate::setFirstSceneFactory(FirstSceneFactory factory) {
  firstSceneFactory() = std::move(factory);
}

bool AppDelegate::applicationDidFinishLaunching() {
  stage::SceneRunner& runner = stage::runner();
  if (!runner.hasView()) runner.createView("thisGame");
  runner.setDisplayStats(false);
  runner.setAnimationInterval(1.0 / 30.0);
  runner.setDesignResolution(kDesignResolution, stage::ResolutionPolicy::ExactFit);
  // Has to follow the design resolution, because the height comes from the view's vertical scale.
  rememberDeviceSceneHeight();

  for (const char* path : kSearchPaths) stage::files().addSearchPath(path);
  stage::log("app", "app delegATE");

  // The first scene's build and the launch reset several keys: one commit for them all, made
  // before the launch returns.
  stage::SettingsBatch batch(stage::settings());
  std::shared_ptr<stage::Scene> first = buildFirstScene();

  stage::SettingsStore& store = stage::settings();
  // Written after the first scene is built, so these values replace whatever that build stored
  // under the same keys.
  keys::write(store, keys::isAdLoaded, false);
  keys::write(store, keys::statusExit, false);
  keys::write(store, keys::touchStateParentScene, false);
  stage::log("app", "appl delegate 1");
  keys::write(store, keys::unityAdLoaded, false);

  SendMessageWithParams(bridge_messages::kLoadAdMobBanner);
  stage::log("app", "appl delegate 2");

  runner.runWithScene(first);
  return true;
}

void AppDelegate::applicationDidEnterBackground() {
  stage::runner().stopAnimation();
}

void AppDelegate::applicationWillEnterForeground() {
  stage::runner().startAnimation();
}

int deviceSceneHeight() {
  return g_deviceSceneHeight;
}

void setWindowSizeInPixels(stage::Size pixels) {
  stage::runner().setWindowSize(pixels);
  rememberDeviceSceneHeight();
}

void handleIncomingBridgeText(const std::string& text) {
  BridgeHost host{stage::settings(), [] { return deviceSceneHeight(); }};
  CPPNativeCallHandler(text, host);
}
