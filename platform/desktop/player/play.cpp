#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app_delegate.h"
#include "bridge/bridge_channel.h"
#include "build_settings.h"
#include "player/player.h"
#include "player/window_view.h"
#include "runner/settings_open.h"
#include "sdl_audio.h"
#include "sdl_window.h"
#include "shots/shots.h"
#include "stage/application_service.h"
#include "stage/audio.h"
#include "stage/diagnostics.h"
#include "stage/engine.h"
#include "stage/file_search.h"
#include "stage/log.h"
#include "stage/scene.h"
#include "stage/scene_runner.h"
#include "stage/settings_store.h"

namespace desktop {
namespace {

constexpr const char* kDefaultShots = "nursery-shots";

// There is no Java side on a desktop: outgoing messages are only shown, with --log.
class DesktopChannel : public BridgeChannel {
 public:
  explicit DesktopChannel(bool show) : show_(show) {}
  void sendToJava(const std::string& json) override {
    if (show_) std::fprintf(stderr, "[bridge] %s\n", json.c_str());
  }

 private:
  bool show_;
};

struct PlayOptions {
  std::string assets;
  std::string store;
  std::string shots;
  std::string exitShot;  // the window's last frame, written when the game ends
  bool log = false;
};

// What the main menu's store links are called on its buttons.
std::string linkName(const std::string& url) {
  if (url == build_settings::kRateUrl) return "\"Rate us\" link";
  if (url == build_settings::kMoreAppsUrl) return "\"More apps\" link";
  return "link";
}

// A desktop has no store: links go to xdg-open, and when that cannot start the console says so.
void openLink(const std::string& url) {
  std::string error;
  if (!stage::ApplicationService::openDesktopUrl(url, &error)) {
    std::fprintf(stderr, "nursery: cannot open the %s %s: %s\n", linkName(url).c_str(), url.c_str(),
                 error.c_str());
  }
}

// The engine as a player's machine has it: the pack, the user's own settings, real sound.
bool setUpEngine(const PlayOptions& options) {
  stage::Engine& engine = stage::Engine::instance();
  engine.reset();
  stage::setStrictMode(false);
  if (options.log) stage::setLogSink(stage::stderrLogSink());
  engine.files().setRoot(options.assets);
  engine.runner().preloadSceneFiles();
  const std::string dir =
      options.store.empty() ? stage::SettingsStore::defaultDirectory() : options.store;
  std::unique_ptr<stage::SettingsStore> store = openSettingsStore(dir);
  if (!store) {
    std::fprintf(stderr, "nursery: cannot open the settings store in %s\n", dir.c_str());
    return false;
  }
  engine.setSettingsStore(std::move(store));
  auto audio = std::make_unique<stage::sdl::SdlMixerAudioBackend>();
  if (!audio->isOpen()) {
    std::fprintf(stderr, "nursery: no sound (%s): playing silently\n", audio->failure().c_str());
  }
  engine.audio().setBackend(std::move(audio));
  return true;
}

}  // namespace

int playCommand(const CommandLine& line) {
  PlayOptions options;
  options.assets = line.value(kAssetsOption.name, defaultAssetDir());
  options.store = line.value(kStoreOption.name);
  options.shots = line.value("--shots", kDefaultShots);
  options.exitShot = line.value("--screenshot-on-exit");
  options.log = line.has(kLogOption.name);
  if (!checkContentPack(options.assets)) return kRunCannotStart;

  std::string error;
  std::unique_ptr<stage::sdl::Window> window = stage::sdl::Window::open({}, error);
  if (!window) {
    std::printf("nursery: %s; playing the demo headless instead, screenshots in %s/\n",
                error.c_str(), options.shots.c_str());
    RunOptions run;
    run.assetRoot = options.assets;
    run.storeDir = options.store;
    run.log = options.log;
    return writeDemoShots(options.shots, run);
  }
  if (!setUpEngine(options)) return kRunCannotStart;
  std::unique_ptr<WindowView> view = WindowView::create(*window);
  view->report(*window, options.log);

  DesktopChannel channel(options.log);
  setBridgeChannel(&channel);
  AppDelegate app;
  stage::sdl::Window* w = window.get();
  stage::sdl::WindowCallbacks callbacks;
  callbacks.onResize = [](stage::Size pixels) { setWindowSizeInPixels(pixels); };
  callbacks.onFocusLost = [&app] { app.applicationDidEnterBackground(); };
  callbacks.onFocusGained = [&app] { app.applicationWillEnterForeground(); };
  callbacks.onQuit = [w] { w->requestQuit(); };
  callbacks.onDraw = [&view] { view->present(); };
  window->setCallbacks(std::move(callbacks));
  // The game may end by releasing its scene first: the shot is of the last frame shown.
  view->setKeepLastFrame(!options.exitShot.empty());
  stage::application().setUrlHandler(openLink);
  // "Yes" on an exit panel: the loop has stopped; close the window instead of the process.
  stage::application().setEndHandler([w](int) { w->requestQuit(); });

  if (options.log) {
    stage::runner().setSceneEnterObserver([](stage::Scene* scene) {
      std::fprintf(stderr, "[scene] %s\n", scene->contentTypeName().c_str());
    });
  }

  setWindowSizeInPixels(window->pixelSize());
  app.applicationDidFinishLaunching();
  window->run();
  int status = 0;
  if (!options.exitShot.empty() && !view->writeLastFrame(options.exitShot)) {
    std::fprintf(stderr, "nursery: cannot write the screenshot \"%s\"\n", options.exitShot.c_str());
    status = 1;
  }

  setBridgeChannel(nullptr);
  // The renderer's uploads go with the engine's pictures, while the window's context lives.
  stage::Engine::instance().reset();
  view.reset();
  window.reset();
  return status;
}

}  // namespace desktop
