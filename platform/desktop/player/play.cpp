#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "bridge/bridge_channel.h"
#include "build_settings.h"
#include "player/frame_clock.h"
#include "player/overlay.h"
#include "player/player.h"
#include "player/scene_choice.h"
#include "player/window_session.h"
#include "player/window_shape.h"
#include "player/window_view.h"
#include "runner/runner.h"
#include "runner/script.h"
#include "runner/settings_open.h"
#include "runner/trace.h"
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
  std::optional<stage::Size> screen;  // --size: the pixels the game is given
  bool fullscreen = false;
  const SceneChoice* scene = nullptr;  // --scene
  std::string script;                  // --script
  double speed = 1.0;                  // --speed
  std::string record;                  // --record
  std::string trace;                   // --trace
};

constexpr double kMaxSpeed = 100.0;

// What is wrong with the options given together, or "".
std::string conflictOf(const CommandLine& line, const PlayOptions& options) {
  const bool script = line.has("--script"), record = line.has("--record");
  if (script && record) return "--script and --record cannot be given together";
  if (line.has("--speed") && !script) return "--speed needs --script";
  if (line.has(kTraceOption.name) && !script && !record) {
    return "--trace needs --script or --record";
  }
  if (options.scene && (script || record)) {
    return "--scene cannot be given with --script or --record: a script starts at the launch";
  }
  if (options.screen && script) {
    return "--size cannot be given with --script: the script's window command sets the size";
  }
  return "";
}

// Reads the command line; false after a message (the status is then the usage error's).
bool readOptions(const CommandLine& line, PlayOptions& options) {
  options.assets = line.value(kAssetsOption.name, defaultAssetDir());
  options.store = line.value(kStoreOption.name);
  options.shots = line.value("--shots", kDefaultShots);
  options.exitShot = line.value("--screenshot-on-exit");
  options.log = line.has(kLogOption.name);
  options.fullscreen = line.has("--fullscreen");
  options.script = line.value("--script");
  options.record = line.value("--record");
  options.trace = line.value(kTraceOption.name);
  std::string error;
  if (line.has("--size")) {
    options.screen = parseScreenSize(line.value("--size"), error);
    if (!options.screen) error = "--size: " + error;
  }
  if (error.empty() && line.has("--scene")) {
    options.scene = findSceneChoice(line.value("--scene"));
    if (!options.scene) {
      error = "--scene: no scene \"" + line.value("--scene") + "\" (" + sceneChoiceNames() +
              ", the name a trace gives it, or an activity's number, 1 to 6, 7 the hub)";
    }
  }
  if (error.empty() && line.has("--speed")) {
    const std::string text = line.value("--speed");
    char* end = nullptr;
    options.speed = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(options.speed > 0.0) || options.speed > kMaxSpeed) {
      error = "--speed: \"" + text + "\" is not a number above 0 and up to 100";
    }
  }
  if (error.empty()) error = conflictOf(line, options);
  if (error.empty()) return true;
  std::fprintf(stderr, "nursery play: %s\n", error.c_str());
  return false;
}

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

// Gives the window the shape of the game's screen, fitted to the desktop (a little room left
// for the window's frame); keeps it from being resized where the game's screen is fixed.
void shapeWindow(stage::sdl::Window& window, const PlayOptions& options, bool fixed) {
  SDL_Window* w = window.sdlWindow();
  if (options.screen) {
    SDL_Rect usable{0, 0, 0, 0};
    stage::Size desktop;
    if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(w), &usable) == 0) {
      desktop = {usable.w * 0.95f, usable.h * 0.95f};
    }
    const stage::Size fit = fitToDesktop(*options.screen, desktop);
    SDL_SetWindowSize(w, static_cast<int>(fit.width), static_cast<int>(fit.height));
    SDL_SetWindowPosition(w, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  if (fixed) SDL_SetWindowResizable(w, SDL_FALSE);
  if (options.fullscreen) {
    // A borderless window over the whole display: what a window manager makes of a full-screen
    // window, and the same without one (a bare X server ignores the full-screen request).
    SDL_Rect display{0, 0, 0, 0};
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(w), &display) == 0) {
      SDL_SetWindowBordered(w, SDL_FALSE);
      SDL_SetWindowPosition(w, display.x, display.y);
      SDL_SetWindowSize(w, display.w, display.h);
    }
  }
}

// Switches the overlay on F3, whatever reads the window's events.
int watchOverlayKey(void* overlay, SDL_Event* event) {
  if (event->type == SDL_KEYDOWN && event->key.repeat == 0 &&
      event->key.keysym.sym == Overlay::kKey) {
    static_cast<Overlay*>(overlay)->toggle();
  }
  return 0;
}

// The game as a player has it, in the window.
int playInWindow(stage::sdl::Window& window, WindowView& view, Overlay& overlay,
                 const PlayOptions& options) {
  if (!setUpEngine(options)) return kRunCannotStart;
  DesktopChannel channel(options.log);
  setBridgeChannel(&channel);
  AppDelegate app;
  stage::sdl::Window* w = &window;
  const std::optional<stage::Size> screen = options.screen;
  stage::sdl::WindowCallbacks callbacks;
  callbacks.onResize = [screen](stage::Size pixels) {
    setWindowSizeInPixels(screen ? *screen : pixels);
  };
  callbacks.onFocusLost = [&app] { app.applicationDidEnterBackground(); };
  callbacks.onFocusGained = [&app] { app.applicationWillEnterForeground(); };
  callbacks.onQuit = [w] { w->requestQuit(); };
  window.setCallbacks(std::move(callbacks));
  stage::application().setUrlHandler(openLink);
  // "Yes" on an exit panel: the loop has stopped; close the window instead of the process.
  stage::application().setEndHandler([w](int) { w->requestQuit(); });
  if (options.log) {
    stage::runner().setSceneEnterObserver([](stage::Scene* scene) {
      std::fprintf(stderr, "[scene] %s\n", scene->contentTypeName().c_str());
    });
  }
  if (options.scene) {
    const SceneChoice* choice = options.scene;
    AppDelegate::setFirstSceneFactory([choice] {
      std::shared_ptr<stage::Scene> scene = createChosenScene(*choice);
      std::fprintf(stderr,
                   "nursery: starting at %s after the launch's set-up, for development: the boot "
                   "scene, the splash and the scenes before it did not run\n",
                   scene ? scene->contentTypeName().c_str() : choice->className);
      return scene;
    });
  }
  setWindowSizeInPixels(screen ? *screen : window.pixelSize());
  app.applicationDidFinishLaunching();
  AppDelegate::setFirstSceneFactory({});
  view.setOverlay(&overlay.boxes());
  SDL_AddEventWatch(watchOverlayKey, &overlay);

  window.syncSize();
  FrameClock clock;
  while (window.handleEvents() && !stage::runner().hasEnded()) {
    double interval = stage::runner().animationInterval();
    if (!(interval > 0.0)) interval = 1.0 / 30.0;
    const double start = clock.now();
    stage::runner().step(interval);
    const double stepped = clock.now();
    if (window.quitRequested() || stage::runner().hasEnded()) break;
    view.present();
    overlay.update(stepped - start, clock.now() - stepped, pointerInDesign(window.sdlWindow()));
    clock.waitFor(interval);
  }
  SDL_DelEventWatch(watchOverlayKey, &overlay);
  view.setOverlay(nullptr);
  setBridgeChannel(nullptr);
  return 0;
}

// The trace of a session in the window: to --trace FILE, to standard output for a script (as
// nursery run writes it), nowhere for a recording without --trace.
class SessionTrace {
 public:
  bool open(const PlayOptions& options) {
    if (!options.trace.empty()) {
      file_ = std::fopen(options.trace.c_str(), "wb");
      if (!file_) {
        std::fprintf(stderr, "nursery: cannot write \"%s\": %s\n", options.trace.c_str(),
                     std::strerror(errno));
        return false;
      }
      sink_ = std::make_unique<JsonLinesSink>(file_);
    } else if (!options.script.empty()) {
      sink_ = std::make_unique<JsonLinesSink>(stdout);
    } else {
      sink_ = std::make_unique<FanOutSink>();  // to no one
    }
    return true;
  }
  ~SessionTrace() {
    sink_.reset();
    if (file_) std::fclose(file_);
  }
  TraceSink& sink() { return *sink_; }

 private:
  std::FILE* file_ = nullptr;
  std::unique_ptr<TraceSink> sink_;
};

RunOptions sessionOptions(const PlayOptions& options) {
  RunOptions run;
  run.assetRoot = options.assets;
  run.storeDir = options.store;
  run.log = options.log;
  run.screenshot = defaultScreenshot();
  return run;
}

}  // namespace

int playCommand(const CommandLine& line) {
  PlayOptions options;
  if (!readOptions(line, options)) return kUsageError;
  if (!checkContentPack(options.assets)) return kRunCannotStart;
  std::optional<std::vector<Command>> script;
  if (!options.script.empty()) {
    script = readScript(options.script);
    if (!script) return kRunCannotStart;
  }

  std::string error;
  std::unique_ptr<stage::sdl::Window> window = stage::sdl::Window::open({}, error);
  if (!window) {
    if (!options.record.empty()) {
      std::fprintf(stderr, "nursery: %s: a session is recorded in a window\n", error.c_str());
      return kRunCannotStart;
    }
    if (script) {
      std::fprintf(stderr, "nursery: %s; playing the script headless instead\n", error.c_str());
      SessionTrace trace;
      if (!trace.open(options)) return kRunCannotStart;
      return runScript(*script, sessionOptions(options), trace.sink());
    }
    std::printf("nursery: %s; playing the demo headless instead, screenshots in %s/\n",
                error.c_str(), options.shots.c_str());
    RunOptions run;
    run.assetRoot = options.assets;
    run.storeDir = options.store;
    run.log = options.log;
    return writeDemoShots(options.shots, run);
  }
  std::vector<Command> commands;
  if (script) {
    commands = *script;
    if (!commands.empty() && commands.front().op == Op::Window) {
      options.screen = commands.front().window;
    }
  }
  const bool session = script || !options.record.empty();
  shapeWindow(*window, options, options.screen || session);
  if (options.screen) {
    const stage::Size shown = window->pixelSize();
    std::fprintf(stderr, "nursery: the game has a %dx%d screen, shown in the window at %dx%d\n",
                 static_cast<int>(options.screen->width), static_cast<int>(options.screen->height),
                 static_cast<int>(shown.width), static_cast<int>(shown.height));
  }

  std::unique_ptr<WindowView> view = WindowView::create(*window);
  view->report(*window, options.log);
  // The game may end by releasing its scene first: the shot is of the last frame shown.
  view->setKeepLastFrame(!options.exitShot.empty());
  Overlay overlay(window->sdlWindow(), options.log);

  int status = 0;
  if (session) {
    SessionTrace trace;
    if (!trace.open(options)) return kRunCannotStart;
    WindowRun run{*window, *view, overlay, sessionOptions(options), trace.sink()};
    if (script) {
      status = playScriptInWindow(run, commands, options.speed);
    } else {
      std::FILE* out = std::fopen(options.record.c_str(), "wb");
      if (!out) {
        std::fprintf(stderr, "nursery: cannot write \"%s\": %s\n", options.record.c_str(),
                     std::strerror(errno));
        return kRunCannotStart;
      }
      const stage::Size pixels = options.screen ? *options.screen : window->pixelSize();
      status = recordInWindow(run, pixels, out);
      std::fclose(out);
      std::fprintf(stderr, "nursery: the session is in %s (nursery run %s replays it)\n",
                   options.record.c_str(), options.record.c_str());
    }
  } else {
    status = playInWindow(*window, *view, overlay, options);
  }
  if (!options.exitShot.empty() && !view->writeLastFrame(options.exitShot)) {
    std::fprintf(stderr, "nursery: cannot write the screenshot \"%s\"\n", options.exitShot.c_str());
    if (status == 0) status = 1;
  }

  // The renderer's uploads go with the engine's pictures, while the window's context lives.
  stage::Engine::instance().reset();
  view.reset();
  window.reset();
  return status;
}

}  // namespace desktop
