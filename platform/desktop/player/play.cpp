#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app_delegate.h"
#include "bridge/bridge_channel.h"
#include "player/player.h"
#include "runner/settings_open.h"
#include "sdl_audio.h"
#include "sdl_window.h"
#include "stage/application_service.h"
#include "stage/audio.h"
#include "stage/diagnostics.h"
#include "stage/engine.h"
#include "stage/file_search.h"
#include "stage/log.h"
#include "stage/scene.h"
#include "stage/scene_runner.h"
#include "stage/settings_store.h"

#ifndef NURSERY_ASSET_DIR
#define NURSERY_ASSET_DIR "assets"
#endif

namespace desktop {
namespace {

constexpr const char* kPlayUsage =
    "play [--assets DIR] [--store DIR] [--log] [--shots DIR] [--screenshot-on-exit PNG]";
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
  std::string assets = NURSERY_ASSET_DIR;
  std::string store;
  std::string shots = kDefaultShots;
  std::string exitShot;  // the window's last frame, written when the window closes
  bool log = false;
};

bool parsePlayOptions(const Arguments& args, PlayOptions& out) {
  for (size_t i = 0; i < args.size(); ++i) {
    const bool hasValue = i + 1 < args.size();
    if (args[i] == "--assets" && hasValue) {
      out.assets = args[++i];
    } else if (args[i] == "--store" && hasValue) {
      out.store = args[++i];
    } else if (args[i] == "--shots" && hasValue) {
      out.shots = args[++i];
    } else if (args[i] == "--screenshot-on-exit" && hasValue) {
      out.exitShot = args[++i];
    } else if (args[i] == "--log") {
      out.log = true;
    } else {
      std::fprintf(stderr, "usage: nursery %s\n", kPlayUsage);
      return false;
    }
  }
  return true;
}

// The engine as a player's machine has it: the pack, the user's own settings, real sound.
bool setUpEngine(const PlayOptions& options) {
  stage::Engine& engine = stage::Engine::instance();
  engine.reset();
  stage::setStrictMode(false);
  if (options.log) stage::setLogSink(stage::stderrLogSink());
  engine.files().setRoot(options.assets);
  const std::string dir = options.store.empty() ? stage::SettingsStore::defaultDirectory() : options.store;
  std::unique_ptr<stage::SettingsStore> store = openSettingsStore(dir);
  if (!store) {
    std::fprintf(stderr, "nursery: cannot open the settings store in %s\n", dir.c_str());
    return false;
  }
  engine.setSettingsStore(std::move(store));
  engine.audio().setBackend(std::make_unique<stage::sdl::SdlMixerAudioBackend>());
  return true;
}

}  // namespace

int playCommand(const Arguments& args) {
  PlayOptions options;
  if (!parsePlayOptions(args, options)) return kUsageError;

  std::string error;
  std::unique_ptr<stage::sdl::Window> window = stage::sdl::Window::open({}, error);
  if (!window) {
    std::printf("nursery: %s; playing the demo headless instead, screenshots in %s/\n", error.c_str(),
                options.shots.c_str());
    RunOptions run;
    run.assetRoot = options.assets;
    run.log = options.log;
    return writeDemoShots(options.shots, run);
  }
  if (!setUpEngine(options)) return kRunCannotStart;

  DesktopChannel channel(options.log);
  setBridgeChannel(&channel);
  AppDelegate app;
  stage::sdl::Window* w = window.get();
  stage::sdl::WindowCallbacks callbacks;
  callbacks.onResize = [](stage::Size pixels) { setWindowSizeInPixels(pixels); };
  callbacks.onFocusLost = [&app] { app.applicationDidEnterBackground(); };
  callbacks.onFocusGained = [&app] { app.applicationWillEnterForeground(); };
  callbacks.onQuit = [w] { w->requestQuit(); };
  window->setCallbacks(std::move(callbacks));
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
  if (!options.exitShot.empty() && !window->writeScreenshot(options.exitShot)) {
    std::fprintf(stderr, "nursery: cannot write %s\n", options.exitShot.c_str());
  }

  setBridgeChannel(nullptr);
  stage::Engine::instance().reset();
  window.reset();
  return 0;
}

}  // namespace desktop
