/*
 * Runs the shared Engine without a real clock: a frame happens only when step() is called, and
 * each lasts the same fixed interval. Construction resets the engine and installs the options,
 * with a backend that records sound calls; destruction resets it again. Touch positions arrive in
 * design coordinates and are converted to view coordinates before they reach the scene runner.
 * Since the engine is shared, two of these alive at once would disturb each other.
 */
#include "stage/backend/headless_stage.h"

#include <cmath>

#include "stage/audio.h"
#include "stage/backend/recording_audio_backend.h"
#include "stage/diagnostics.h"
#include "stage/engine.h"
#include "stage/file_search.h"
#include "stage/node.h"
#include "stage/scene.h"
#include "stage/scene_runner.h"
#include "stage/settings_store.h"

namespace stage {

HeadlessStage::HeadlessStage(HeadlessOptions options)
    : interval_(options.frameInterval), previousStrict_(strictMode()) {
  Engine& engine = Engine::instance();
  engine.reset();
  setStrictMode(options.strict);
  if (options.settings) engine.setSettingsStore(std::move(options.settings));
  engine.files().setRoot(options.assetRoot);
  if (options.preloadSceneFiles) engine.runner().preloadSceneFiles();
  auto recording = std::make_unique<RecordingAudioBackend>();
  // The engine takes ownership of the backend below, so the plain pointer must be taken before the
  // move.
  audio_ = recording.get();
  engine.audio().setBackend(std::move(recording));
  engine.runner().setWindowSize(options.windowSize);
  engine.runner().setAnimationInterval(interval_);
}

HeadlessStage::~HeadlessStage() {
  Engine::instance().reset();
  setStrictMode(previousStrict_);
}

void HeadlessStage::run(std::shared_ptr<Scene> scene) {
  if (runner().runningScene())
    runner().replaceScene(std::move(scene));
  else
    runner().runWithScene(std::move(scene));
}

void HeadlessStage::step(int frames) {
  for (int i = 0; i < frames; ++i) runner().step(interval_);
}

void HeadlessStage::advance(double seconds) {
  // Written as a negation so that NaN is turned away too, before the cast to int.
  if (!(seconds > 0.0)) return;
  // Part frames round up: 0.25 s at an interval of 0.1 s is 2.5, so 3 frames. The 1e-9 keeps a
  // rounding error such as 3.0000000000000004 from adding a fourth.
  step(static_cast<int>(std::ceil(seconds / interval_ - 1e-9)));
}

double HeadlessStage::now() const {
  return runner().time();
}

void HeadlessStage::touchDown(Vec2 d, int id) {
  runner().touchBegan(id, runner().glToView(d));
}
void HeadlessStage::touchMove(Vec2 d, int id) {
  runner().touchMoved(id, runner().glToView(d));
}
void HeadlessStage::touchUp(Vec2 d, int id) {
  runner().touchEnded(id, runner().glToView(d));
}
void HeadlessStage::touchCancel(Vec2 d, int id) {
  runner().touchCancelled(id, runner().glToView(d));
}

void HeadlessStage::tap(Vec2 design) {
  touchDown(design);
  // A frame runs while the touch is still down, so the scene updates between press and release.
  step();
  touchUp(design);
  step();
}

void HeadlessStage::key(KeyCode code) {
  runner().keyPressed(static_cast<int>(code));
  runner().keyReleased(static_cast<int>(code));
  step();
}

Scene* HeadlessStage::scene() const {
  return runner().runningScene();
}

Node* HeadlessStage::find(const std::string& path) const {
  Scene* root = scene();
  if (!root || path.empty()) return nullptr;
  const size_t slash = path.find('/');
  // Without a slash, substr(0, npos) is the whole path. For "menu/play", "menu" is looked up from
  // the scene and "play" from the node found.
  Node* first = root->findDescendant(path.substr(0, slash));
  if (!first || slash == std::string::npos) return first;
  return first->findPath(path.substr(slash + 1));
}

}  // namespace stage
