/*
 * Multiplies the runner's current figures afresh on each call, caching nothing.
 */
#include "shared/device_metrics.h"

#include "stage/engine.h"
#include "stage/scene_runner.h"

int currentDeviceSceneHeight() {
  const stage::SceneRunner& runner = stage::runner();
  return static_cast<int>(runner.scaleY() * runner.winSize().height);
}
