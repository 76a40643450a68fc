/*
 * Builds the end-of-activity overlay from its scene tree, plays a celebration and then moves the
 * player to another scene. createLevelUp hands the tree to build, which finds the buttons and
 * leaves input off; showLevelEnd or showGameEnd starts the animation, and the end of its wait sets
 * enabled_. From then on onTouchBegan acts on taps, changing scenes through runSceneNumber or the
 * selection factory.
 */
#include "shared/level_up.h"

#include "settings/settings_keys.h"
#include "shared/scene_files.h"
#include "shared/scene_table.h"
#include "stage/actions.h"
#include "stage/engine.h"
#include "stage/event_dispatcher.h"
#include "stage/settings_store.h"
#include "stage/timeline.h"

std::shared_ptr<LevelUp> LevelUp::createLevelUp(stage::Menu* menu, stage::Node* layer,
                                                uint32_t level, std::shared_ptr<stage::Node> tree) {
  auto overlay = stage::Node::make<LevelUp>();
  if (!overlay) return nullptr;
  // build consumes this tree, so it has to be stored before build runs.
  overlay->loadedAhead_ = std::move(tree);
  if (!overlay->build(menu, layer, level)) return nullptr;
  return overlay;
}

bool LevelUp::build(stage::Menu*, stage::Node* layer, uint32_t level) {
  parentLayer_ = layer;
  level_ = level;

  stage::TouchListener touch;
  touch.swallowTouches = true;
  touch.onTouchBegan = [this](const stage::Touch& t) { return onTouchBegan(t); };
  touchListener_ = stage::events().addTouchListener(touch, this);

  enabled_ = false;
  std::shared_ptr<stage::Node> root =
      loadedAhead_ ? std::move(loadedAhead_) : loadSceneNode("levelUp.csb");
  root_ = root.get();
  timeline_ = runSceneTimeline(root_, "levelUp.csb");
  root_->setPosition(0, 0);
  addChild(root);

  bg_ = root_->require("black/bg");
  home_ = bg_->require("home");
  next_ = bg_->require("next");
  replay_ = bg_->require("replay");
  return true;
}

void LevelUp::celebrate(const char* animation, double seconds) {
  // The lambda keeps the bare pointer, not a copy of the text, so animation must outlive the
  // action; the string literals passed below do.
  runAction(
      stage::seq(stage::callFunc([this, animation] { playTimeline(timeline_, animation, false); }),
                 stage::delayTime(seconds), stage::callFunc([this] { enabled_ = true; })));
}

void LevelUp::showLevelEnd() {
  playEffect("sounds/completion.mp3");
  celebrate("ani1", 1.67);
}

void LevelUp::showGameEnd() {
  celebrate("ani2", 1.17);
}

void LevelUp::runSceneNumber(uint32_t n) {
  if (n < 1 || n > 7) return;
  if (auto scene = createActivityScene(static_cast<int>(n))) runScene(scene);
}

bool LevelUp::onTouchBegan(const stage::Touch& touch) {
  if (!enabled_) return false;
  // The exit panel lies over the buttons while it is up: its taps are its own.
  if (keys::read(stage::settings(), keys::touchStateParentScene)) return false;
  // The buttons are children of bg_, so their boxes are compared with a point in its space.
  const stage::Vec2 point = bg_->convertToNodeSpace(touch.location);
  stopAllEffect();
  playEffect("sounds/selection.mp3");
  if (home_->boundingBox().containsPoint(point)) {
    stage::events().removeAllListeners();
    runScene(createSelectionScene());
  }
  if (next_->isVisible() && next_->boundingBox().containsPoint(point)) {
    stage::events().removeAllListeners();
    // From activity 6 this asks for 7, the selection hub.
    runSceneNumber(level_ + 1);
  }
  if (replay_->boundingBox().containsPoint(point)) {
    stage::events().removeAllListeners();
    runSceneNumber(level_);
  }
  return false;
}
