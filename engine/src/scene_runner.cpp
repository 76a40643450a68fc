/*
 * Owns the running scene and drives the frame: scheduler, fade, scene change, preloading, then the
 * settings commit. A requested scene waits in pending_ until step() takes it up; during a fade the
 * old scene lives in outgoing_ beside the new one in running_. Input reaches the dispatcher only
 * while a scene runs and no change is under way.
 */
#include "stage/scene_runner.h"

#include <algorithm>
#include <cmath>

#include "stage/engine.h"
#include "stage/event_dispatcher.h"
#include "stage/scene.h"
#include "stage/scheduler.h"
#include "stage/settings_store.h"
#include "stage/texture_cache.h"

namespace stage {

SceneRunner::SceneRunner() = default;

SceneRunner::~SceneRunner() {
  end();
}

void SceneRunner::createView(const std::string& name) {
  if (hasView()) return;
  viewName_ = name.empty() ? "view" : name;
}

void SceneRunner::setWindowSize(Size pixels) {
  if (pixels.width > 0 && pixels.height > 0) windowSize_ = pixels;
}

void SceneRunner::setDesignResolution(Size design, ResolutionPolicy) {
  if (design.width > 0 && design.height > 0) designSize_ = design;
}

// The view's y runs down from the top and GL's runs up from the bottom. With a window height of
// 600 and a scaleY() of 2, view y 100 becomes (600 - 100) / 2 = 250.
Vec2 SceneRunner::viewToGL(Vec2 view) const {
  return {view.x / scaleX(), (windowSize_.height - view.y) / scaleY()};
}

Vec2 SceneRunner::glToView(Vec2 gl) const {
  return {gl.x * scaleX(), windowSize_.height - gl.y * scaleY()};
}

// --- scenes ------------------------------------------------------------------------------------

void SceneRunner::updatePriorityRoots() {
  std::vector<Node*> roots;
  if (outgoing_) roots.push_back(outgoing_.get());
  if (running_) roots.push_back(running_.get());
  events().setPriorityRoots(std::move(roots));
}

// The first scene is entered at once; with one already running, the new one waits for the next
// step() like any replacement.
void SceneRunner::runWithScene(std::shared_ptr<Scene> scene) {
  if (!scene || ended_) return;
  if (running_) {
    replaceScene(std::move(scene), 0.0);
    return;
  }
  running_ = std::move(scene);
  updatePriorityRoots();
  if (enterObserver_) enterObserver_(running_.get());
  running_->onEnter();
  running_->onEnterTransitionDidFinish();
}

// Only records the request, so a callback may call it while its own scene is on the stack. A later
// call before the change begins replaces the earlier one.
void SceneRunner::replaceScene(std::shared_ptr<Scene> scene, double duration) {
  if (!scene || ended_) return;
  pending_ = std::move(scene);
  pendingDuration_ = (std::isnan(duration) || duration < 0.0) ? 0.0 : duration;
}

void SceneRunner::beginPendingTransition() {
  if (!pending_) return;
  if (outgoing_) finishTransition();  // a fade under way completes first
  // pending_ is emptied before any callback of the new scene runs, so a replaceScene() from its
  // onEnter() is kept for the next step.
  std::shared_ptr<Scene> next = std::move(pending_);
  pending_.reset();
  ++sceneChanges_;
  // Input is dropped during a fade, so the end of a touch held now might never arrive.
  events().forgetTouches();
  if (!running_) {
    running_ = std::move(next);
    updatePriorityRoots();
    if (enterObserver_) enterObserver_(running_.get());
    running_->onEnter();
    running_->onEnterTransitionDidFinish();
    return;
  }
  outgoing_ = std::move(running_);
  running_ = std::move(next);
  fadeDuration_ = pendingDuration_;
  fadeElapsed_ = 0.0;
  updatePriorityRoots();
  if (enterObserver_) enterObserver_(running_.get());
  running_->onEnter();
  if (fadeDuration_ <= 0.0) finishTransition();
}

void SceneRunner::finishTransition() {
  if (!outgoing_) return;
  std::shared_ptr<Scene> old = std::move(outgoing_);
  outgoing_.reset();
  ++sceneChanges_;
  fadeElapsed_ = fadeDuration_ = 0.0;
  // The dispatcher is given raw pointers, so the old scene leaves its list before it can be
  // destroyed.
  updatePriorityRoots();
  if (old->isRunning()) old->onExit();
  old.reset();                // destroyed here, unless the game still holds it
  textures().removeUnused();  // the old scene's pictures that the new one does not show
  if (running_) running_->onEnterTransitionDidFinish();
}

double SceneRunner::transitionProgress() const {
  if (!outgoing_ || fadeDuration_ <= 0.0) return 0.0;
  return std::clamp(fadeElapsed_ / fadeDuration_, 0.0, 1.0);
}

// Black rises to full at the midpoint and falls again: progress 0.25 and 0.75 both give 0.5 * 255,
// rounded to 128, and 0.5 gives 255. sceneToDraw() swaps scenes at that midpoint, hidden by the
// black.
uint8_t SceneRunner::fadeOpacity() const {
  if (!outgoing_) return 0;
  const double p = transitionProgress();
  const double black = p < 0.5 ? p * 2.0 : (1.0 - p) * 2.0;
  return static_cast<uint8_t>(std::lround(std::clamp(black, 0.0, 1.0) * 255.0));
}

Scene* SceneRunner::sceneToDraw() const {
  if (outgoing_ && transitionProgress() < 0.5) return outgoing_.get();
  return running_.get();
}

// --- frame loop --------------------------------------------------------------------------------

bool SceneRunner::step(double dt) {
  if (!isAnimating()) return false;
  dt = (std::isnan(dt) || dt < 0.0) ? 0.0 : dt;
  ++frames_;
  time_ += dt;
  const uint64_t changesBefore = sceneChanges_;
  // Runs before the scene change, so a replacement asked for by an action or schedule begins in
  // this same frame.
  scheduler().step(dt);
  if (outgoing_) {
    fadeElapsed_ += dt;
    // The tolerance absorbs rounding in the sum: ten steps of 0.1 add up to slightly less than
    // 1.0.
    if (fadeElapsed_ >= fadeDuration_ - 1e-9) finishTransition();
  }
  beginPendingTransition();
  // A frame that starts or ends a scene change (a scene built, entered or dropped) has work
  // enough of its own: the parsing ahead waits for the next one.
  if (preloading_ && sceneChanges_ == changesBefore) preloading_ = preloader_.step();
  // The frame's settings writes (its touches' and callbacks' included) are one transaction.
  settings().commit();
  // Writes made between frames then gather in a transaction that the next step commits.
  settings().setDeferredCommits(true);
  return true;
}

void SceneRunner::stopAnimation() {
  animating_ = false;
  if (Engine::alive()) settings().setDeferredCommits(false);
}

void SceneRunner::end() {
  if (ended_) return;
  // Set before the onExit() calls below, so a scene that asks for another one while leaving is
  // ignored.
  ended_ = true;
  animating_ = false;
  pending_.reset();
  // The locals keep both scenes alive until the dispatcher has dropped its pointers and onExit()
  // has run.
  std::shared_ptr<Scene> old = std::move(outgoing_);
  std::shared_ptr<Scene> current = std::move(running_);
  outgoing_.reset();
  running_.reset();
  if (Engine::alive()) events().setPriorityRoots({});
  if (old && old->isRunning()) old->onExit();
  if (current && current->isRunning()) current->onExit();
  // Comes after onExit(), so settings written there are committed too.
  if (Engine::alive()) settings().setDeferredCommits(false);
}

// --- input -------------------------------------------------------------------------------------

bool SceneRunner::acceptsInput() const {
  return running_ && !inTransition() && !ended_;
}

void SceneRunner::touchBegan(int id, Vec2 view) {
  if (acceptsInput()) events().touchBegan(id, viewToGL(view));
}
void SceneRunner::touchMoved(int id, Vec2 view) {
  if (acceptsInput()) events().touchMoved(id, viewToGL(view));
}
void SceneRunner::touchEnded(int id, Vec2 view) {
  if (acceptsInput()) events().touchEnded(id, viewToGL(view));
}
void SceneRunner::touchCancelled(int id, Vec2 view) {
  if (acceptsInput()) events().touchCancelled(id, viewToGL(view));
}
void SceneRunner::keyPressed(int code) {
  if (acceptsInput()) events().keyPressed(static_cast<KeyCode>(code));
}
void SceneRunner::keyReleased(int code) {
  if (acceptsInput()) events().keyReleased(static_cast<KeyCode>(code));
}

}  // namespace stage
