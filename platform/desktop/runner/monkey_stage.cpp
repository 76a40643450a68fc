/*
 * Reads the running stage for a player that chooses its own touches, and formats points and
 * settings as script text. The queries walk the live node tree or ask the engine's globals on each
 * call and keep nothing between calls, so an answer or a node pointer holds only until the stage
 * next changes. Two local helpers carry shared work: one folds values into a hash, the other finds
 * the exit button that both exit queries test.
 */
#include "runner/monkey_stage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "settings/settings_keys.h"
#include "shared/level_up.h"
#include "shared/parental_gate.h"
#include "stage/backend/draw_order.h"
#include "stage/engine.h"
#include "stage/event_dispatcher.h"
#include "stage/node.h"
#include "stage/particle_emitter.h"
#include "stage/scene.h"
#include "stage/scene_runner.h"
#include "stage/settings_store.h"

namespace desktop {

std::string pointText(stage::Vec2 p) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f,%.2f", static_cast<double>(p.x), static_cast<double>(p.y));
  return text;
}

std::string settingLine(const stage::SettingEntry& entry) {
  if (const bool* b = std::get_if<bool>(&entry.value)) {
    return "set " + entry.key + " bool " + (*b ? "true" : "false");
  }
  if (const int32_t* i = std::get_if<int32_t>(&entry.value)) {
    return "set " + entry.key + " int " + std::to_string(*i);
  }
  return "set " + entry.key + " string " + std::get<std::string>(entry.value);
}

// The 0.01 margin survives the rounding in pointText: an x of 1000 becomes 959.99 and is written
// so, not as 960.00, which is past the edge.
stage::Vec2 clampToScreen(stage::Vec2 p) {
  return {std::clamp(p.x, 0.0f, kMonkeyWidth - 0.01f),
          std::clamp(p.y, 0.0f, kMonkeyHeight - 0.01f)};
}

namespace {

// The order of the calls counts: the same values mixed in another order give, in practice, another
// number.
void mix(uint64_t& h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
}

// Takes the exact bit pattern, so that even the smallest change of a float shows.
uint64_t bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

}  // namespace

uint64_t stageFingerprint() {
  uint64_t h = 0;
  stage::SceneRunner& runner = stage::runner();
  mix(h, runner.inTransition() ? 1 : 0);
  mix(h, stage::events().listenerCount());
  stage::Scene* scene = runner.runningScene();
  if (scene == nullptr) return h;
  std::vector<const stage::Node*> nodes{scene};
  // Breadth-first: the list grows while the index moves along it. A range-for would not do, since
  // push_back can invalidate its iterators.
  for (size_t i = 0; i < nodes.size(); ++i) {
    for (const stage::Node::Ptr& child : nodes[i]->children()) nodes.push_back(child.get());
  }
  mix(h, nodes.size());
  for (const stage::Node* node : nodes) {
    // With the address mixed in, a node swapped for a twin elsewhere in memory counts as a change.
    // It also makes the number comparable only within one process.
    mix(h, reinterpret_cast<uintptr_t>(node));
    mix(h, bits(node->positionX()));
    mix(h, bits(node->positionY()));
    mix(h, bits(node->scaleX()));
    mix(h, bits(node->scaleY()));
    mix(h, bits(node->rotation()));
    mix(h, node->isVisible() ? 1 : 0);
    mix(h, node->opacity());
    mix(h, static_cast<uint64_t>(node->localZOrder()));
    mix(h, node->childCount());
    mix(h, node->runningActionCount());
    mix(h, std::hash<std::string>()(node->picture()));
    if (const auto* emitter = dynamic_cast<const stage::ParticleEmitter*>(node)) {
      mix(h, emitter->isActive() ? 1 : 0);
    }
  }
  return h;
}

bool holdsExitMenu(const stage::Node* node) {
  if (node->typeName() == "exitMenu") return true;
  for (const stage::Node::Ptr& child : node->children()) {
    if (holdsExitMenu(child.get())) return true;
  }
  return false;
}

namespace {

// The last match in draw order is kept, so the topmost "yes" wins. The climb covers every
// ancestor, so the button may sit at any depth below the menu.
const stage::Node* exitYes(stage::Node* scene, bool mainMenuToo) {
  const stage::Node* yes = nullptr;
  std::vector<stage::Node*> nodes;
  stage::collectDrawOrder(scene, nodes, /*visibleOnly=*/true);
  for (const stage::Node* node : nodes) {
    if (node->name() != "yes") continue;
    for (const stage::Node* up = node->parent(); up != nullptr; up = up->parent()) {
      if (up->typeName() == "exitMenu" || (mainMenuToo && up->typeName() == "mainAd")) yes = node;
    }
  }
  return yes;
}

}  // namespace

bool quitsAt(stage::Node* scene, stage::Vec2 point) {
  const stage::Node* yes = exitYes(scene, true);
  return yes != nullptr && yes->worldBoundingBox().containsPoint(point);
}

bool exitButtonOnScreen(stage::Node* scene) {
  const stage::Node* yes = exitYes(scene, false);
  if (yes == nullptr) return false;
  const stage::Rect box = yes->worldBoundingBox();
  const stage::Vec2 centre = box.center();
  // The far edges are excluded, which matches the range clampToScreen can produce.
  return box.size.width > 1 && box.size.height > 1 && centre.x >= 0 && centre.x < kMonkeyWidth &&
         centre.y >= 0 && centre.y < kMonkeyHeight;
}

bool gateOpen() {
  return keys::read(stage::settings(), keys::touchState) &&
         !keys::read(stage::settings(), keys::touchStateParentScene);
}

LevelEndButtons levelEndButtons(stage::Node* scene) {
  LevelEndButtons buttons;
  if (scene == nullptr) return buttons;
  // The overlay sits on the activity's layer, the scene's only child.
  for (const stage::Node::Ptr& layer : scene->children()) {
    for (const stage::Node::Ptr& child : layer->children()) {
      const auto* overlay = dynamic_cast<const LevelUp*>(child.get());
      // The first overlay that passes and has a "bg" is the answer. A button missing from it stays
      // null, so callers check each one.
      if (overlay == nullptr || !overlay->isEnabled() || !overlay->isVisible()) continue;
      stage::Node* bg = child->findDescendant("bg");
      if (bg == nullptr) continue;
      buttons.replay = bg->getChildByName("replay");
      buttons.next = bg->getChildByName("next");
      buttons.home = bg->getChildByName("home");
      return buttons;
    }
  }
  return buttons;
}

std::string levelEndButtonAt(stage::Node* scene, stage::Vec2 point) {
  const LevelEndButtons buttons = levelEndButtons(scene);
  const std::pair<stage::Node*, const char*> named[] = {
      {buttons.home, "home"}, {buttons.next, "next"}, {buttons.replay, "replay"}};
  // Should boxes overlap, the order of the list decides: home, then next, then replay.
  for (const auto& [node, name] : named) {
    if (node != nullptr && node->worldBoundingBox().containsPoint(point)) return name;
  }
  return "";
}

bool gateUp() {
  const ParentalGate* gate = ParentalGate::current();
  return gate != nullptr && gate->isUp();
}

stage::Node* gateRightAnswer() {
  ParentalGate* gate = ParentalGate::current();
  if (gate == nullptr || !gate->isUp()) return nullptr;
  // Slots count from 0 and node names from 1: slot 0 is "answer1".
  return gate->findDescendant("answer" + std::to_string(gate->rightSlot() + 1));
}

}  // namespace desktop
