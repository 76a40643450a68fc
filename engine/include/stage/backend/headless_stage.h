// HeadlessStage: the engine without a window, for tests and the headless runner.
//
// Construction resets the engine and installs a recording audio backend, a fresh in-memory
// settings store (unless one is given), the asset root, the window size and strict mode; the
// destructor resets the engine again and restores the strict mode it found. Time advances only
// through step()/advance(), in frames of `frameInterval` simulated seconds. Touches are given in
// design coordinates and converted to view (window pixel) coordinates, so they travel the same
// conversions as a real finger.
#pragma once

#include <memory>
#include <string>

#include "stage/events.h"
#include "stage/geometry.h"
#include "stage/settings_store.h"

namespace stage {

class Node;
class Scene;
class RecordingAudioBackend;
class SettingsStore;

struct HeadlessOptions {
  Size windowSize{960, 640};
  std::string assetRoot;  // "" = no assets
  bool strict = true;     // missing content fails loudly
  double frameInterval = 1.0 / 30.0;
  std::unique_ptr<SettingsStore> settings;  // null = fresh in-memory store
  // Parse the pack's scene files ahead (SceneRunner::preloadSceneFiles), as the game does.
  bool preloadSceneFiles = false;
};

class HeadlessStage {
 public:
  explicit HeadlessStage(HeadlessOptions options = {});
  ~HeadlessStage();
  HeadlessStage(const HeadlessStage&) = delete;
  HeadlessStage& operator=(const HeadlessStage&) = delete;

  RecordingAudioBackend& audio() { return *audio_; }
  double frameInterval() const { return interval_; }

  // Runs `scene` as the first scene (no transition) or replaces the running one with a fade.
  void run(std::shared_ptr<Scene> scene);
  // Advances `frames` frames.
  void step(int frames = 1);
  // Advances `seconds` of simulated time in whole frames, rounded up.
  void advance(double seconds);
  // Simulated seconds since construction.
  double now() const;

  // Single-finger input in design coordinates; each call delivers one event (no frame step).
  void touchDown(Vec2 design, int id = 0);
  void touchMove(Vec2 design, int id = 0);
  void touchUp(Vec2 design, int id = 0);
  void touchCancel(Vec2 design, int id = 0);
  // Touch begins, one frame, touch ends, one frame.
  void tap(Vec2 design);
  // Key pressed and released, then one frame.
  void key(KeyCode code);

  Scene* scene() const;
  // Depth-first search of the running scene for the first name, then direct children along the
  // rest of the '/'-separated path; null when it does not resolve.
  Node* find(const std::string& path) const;

 private:
  RecordingAudioBackend* audio_ = nullptr;
  double interval_;
  bool previousStrict_;
};

}  // namespace stage
