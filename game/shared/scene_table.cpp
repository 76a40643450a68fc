/*
 * Keeps one process-wide table of scene factories and builds scenes from it, giving null where no
 * factory is installed.
 */
#include "shared/scene_table.h"

namespace {

constexpr int kSelectionNumber = 7;

// The local static is created on first use, so the table exists whenever it is first asked for.
SceneTable& table() {
  static SceneTable installed;
  return installed;
}

std::shared_ptr<stage::Scene> build(SceneFactory factory) {
  return factory ? factory() : nullptr;
}

}  // namespace

void installSceneTable(const SceneTable& scenes) {
  table() = scenes;
}

std::shared_ptr<stage::Scene> createMainMenuScene() {
  return build(table().mainMenu);
}

std::shared_ptr<stage::Scene> createSelectionScene() {
  return build(table().selection);
}

std::shared_ptr<stage::Scene> createActivityScene(int n) {
  // 7 lies outside the six-entry array, so it is handled before the range check.
  if (n == kSelectionNumber) return createSelectionScene();
  if (n < 1 || n > static_cast<int>(table().activities.size())) return nullptr;
  return build(table().activities[static_cast<size_t>(n - 1)]);
}

bool activityBuilt(int n) {
  return n >= 1 && n <= static_cast<int>(table().activities.size()) &&
         table().activities[static_cast<size_t>(n - 1)] != nullptr;
}
