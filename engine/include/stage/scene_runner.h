// The scene runner: the view set-up, the running scene, scene replacement and the frame step.
//
// Frame step, in this order: (1) the frame counter and the simulated clock grow by dt, so all
// that happens in the step happens at the step's end time; (2) the scheduler steps actions and
// schedules by dt; (3) a fade under way advances and finishes when it reaches its length;
// (4) a scene change requested before or during this step starts; (5) once preloading was asked
// for, a slice of the pack's scene files is parsed ahead (scene_preloader.h), unless (3) or (4)
// changed the scene; (6) the frame's settings writes are committed.
//
// Scene replacement through a fade (replaceScene): at the end of the step in which it was asked
// for (or of the next step, when asked between steps) the new scene enters (onEnter) while the
// old one stays on the stage; the fade then runs `duration` seconds
// of simulated time (drawn as old scene → black → new scene); when it ends the old scene exits
// (onExit) and is destroyed, the texture cache drops the pictures nothing holds any more
// (TextureCache::removeUnused), and then the new scene's onEnterTransitionDidFinish runs. No touch
// or key is delivered while a fade runs; touches in progress when it starts are forgotten.
// A replacement requested while a fade runs completes that fade at once and starts the new one.
//
// Coordinates: the design area (960 × 640 by default) is stretched to the window with exact
// fit (no borders, aspect ratio not kept). View coordinates are window pixels with the origin at
// the top left; GL (design) coordinates have the origin at the bottom left.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "stage/geometry.h"
#include "stage/scene_preloader.h"

namespace stage {

class Scene;

enum class ResolutionPolicy { ExactFit };

class SceneRunner {
 public:
  SceneRunner();
  ~SceneRunner();

  // --- view ----------------------------------------------------------------------------------
  bool hasView() const { return !viewName_.empty(); }
  // Creates and attaches the view (window surface) once; a second call keeps the first view.
  void createView(const std::string& name);
  const std::string& viewName() const { return viewName_; }
  // Window size in pixels (default 960 × 640).
  void setWindowSize(Size pixels);
  Size windowSize() const { return windowSize_; }
  void setDesignResolution(Size design, ResolutionPolicy policy);
  Size designSize() const { return designSize_; }
  // Window pixels per design unit, horizontally and vertically.
  float scaleX() const { return windowSize_.width / designSize_.width; }
  float scaleY() const { return windowSize_.height / designSize_.height; }
  // The visible part of the design area: all of it under exact fit.
  Size visibleSize() const { return designSize_; }
  Vec2 visibleOrigin() const { return {0, 0}; }
  // Window size in design units (equal to the design size under exact fit).
  Size winSize() const { return designSize_; }
  // View (pixels, origin top-left) → GL design coordinates, and back.
  Vec2 viewToGL(Vec2 view) const;
  Vec2 glToView(Vec2 gl) const;

  void setDisplayStats(bool on) { displayStats_ = on; }
  bool displayStats() const { return displayStats_; }
  // Seconds per frame (default 1/60; the game sets 1/30).
  void setAnimationInterval(double seconds) { interval_ = seconds; }
  double animationInterval() const { return interval_; }

  // --- scenes --------------------------------------------------------------------------------
  // Runs the first scene at once, without a transition (it enters and finishes its entry now).
  void runWithScene(std::shared_ptr<Scene> scene);
  // Replaces the running scene through a fade of `duration` seconds through black (see above).
  void replaceScene(std::shared_ptr<Scene> scene, double duration = 0.5);
  Scene* runningScene() const { return running_.get(); }
  // Called with each scene about to enter the stage (just before its onEnter), the first one
  // included. For traces and tools; the game does not use it.
  void setSceneEnterObserver(std::function<void(Scene*)> observer) {
    enterObserver_ = std::move(observer);
  }
  // The scene fading out while a transition runs, else null.
  Scene* outgoingScene() const { return outgoing_.get(); }
  bool inTransition() const { return outgoing_ != nullptr || pending_ != nullptr; }
  // 0 → 1 over a fade under way (0 when none).
  double transitionProgress() const;
  // Black overlay opacity 0–255 to draw over the scene shown now (the old one in the first
  // half of a fade, the new one in the second); 0 when no fade runs.
  uint8_t fadeOpacity() const;
  // The scene to draw now: the old one in the first half of a fade, else the running one.
  Scene* sceneToDraw() const;

  // --- frame loop ----------------------------------------------------------------------------
  // Advances simulated time by dt seconds (one frame). Does nothing while the loop is stopped
  // or ended; returns whether it stepped.
  bool step(double dt);
  // From the next step on, each step also parses a slice of the pack's scene files ahead, until
  // every one has been tried (scene_preloader.h); a step that starts or ends a scene change
  // (a scene entered, or the old one dropped at the end of its fade) parses nothing.
  void preloadSceneFiles() { preloading_ = true; }
  // Background: stop the frame loop; foreground: restart it. Nothing else changes.
  // Stops the frame loop (the app goes to the background), committing the settings writes made
  // so far; while stopped, every settings write commits by itself.
  void stopAnimation();
  void startAnimation() {
    if (!ended_) animating_ = true;
  }
  bool isAnimating() const { return animating_ && !ended_; }
  // Ends the frame loop for good: the running scene exits and is released at once.
  void end();
  bool hasEnded() const { return ended_; }

  uint64_t frameCount() const { return frames_; }
  double time() const { return time_; }

  // --- input ---------------------------------------------------------------------------------
  // Whether input may be delivered now (a scene runs, no fade, loop not ended).
  bool acceptsInput() const;
  // Touches in view coordinates (pixels), converted and handed to the dispatcher.
  void touchBegan(int id, Vec2 view);
  void touchMoved(int id, Vec2 view);
  void touchEnded(int id, Vec2 view);
  void touchCancelled(int id, Vec2 view);
  void keyPressed(int code);
  void keyReleased(int code);

 private:
  void beginPendingTransition();
  void finishTransition();
  void updatePriorityRoots();

  std::string viewName_;
  Size windowSize_{960, 640};
  Size designSize_{960, 640};
  bool displayStats_ = false;
  double interval_ = 1.0 / 60.0;

  std::shared_ptr<Scene> running_;
  std::shared_ptr<Scene> outgoing_;
  std::shared_ptr<Scene> pending_;
  double pendingDuration_ = 0.0;
  double fadeDuration_ = 0.0;
  double fadeElapsed_ = 0.0;

  std::function<void(Scene*)> enterObserver_;
  ScenePreloader preloader_;
  bool preloading_ = false;
  bool animating_ = true;
  bool ended_ = false;
  uint64_t frames_ = 0;
  double time_ = 0.0;
  uint64_t sceneChanges_ = 0;  // scenes entered and fades ended, for the preloader
};

}  // namespace stage
