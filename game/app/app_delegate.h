// The application object: the library's entry into the game.
//
// The platform creates one AppDelegate when the library is loaded, asks it for the render
// surface attributes, calls applicationDidFinishLaunching() once the surface exists, and the
// background/foreground notifications when the app leaves and returns.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "stage/geometry.h"

namespace stage {
class Scene;
}

// Red, green, blue, alpha, depth and stencil bits requested for the render surface.
struct SurfaceAttributes {
  int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

// The design area every scene is laid out in, stretched to the whole screen.
inline constexpr stage::Size kDesignResolution{960, 640};
// The resource folders plain file names are also looked up in, in this order.
inline constexpr const char* kSearchPaths[] = {"Armature", "misc", "scenes", "sounds", "adLoading"};

class AppDelegate {
 public:
  // Builds the first scene of a launch; the boot scene in the shipped game.
  using FirstSceneFactory = std::function<std::shared_ptr<stage::Scene>()>;

  AppDelegate();
  ~AppDelegate();

  static SurfaceAttributes surfaceAttributes() { return {}; }

  // The launch: view set-up, search paths, per-run settings resets, the banner request and the
  // first scene, in that order. Returns true.
  bool applicationDidFinishLaunching();
  // Stops the frame loop; nothing else (sound keeps its state).
  void applicationDidEnterBackground();
  // Restarts the frame loop.
  void applicationWillEnterForeground();

  // Replaces the first-scene factory (tests run the launch with their own scene).
  static void setFirstSceneFactory(FirstSceneFactory factory);
};

// The window's height in device pixels (the view's vertical scale times the design height),
// kept for the bridge's incoming handler, which may run on another thread.
int deviceSceneHeight();
// The platform reports the window size in pixels (at start and on every resize).
void setWindowSizeInPixels(stage::Size pixels);

// The bridge's incoming entry for the platform: hands `text` to the incoming handler with the
// engine's settings store. Safe on any thread.
void handleIncomingBridgeText(const std::string& text);
