/*
 * Builds the exit panel from a scene file and drives it from a touch and a key listener. The
 * panel's state lives in two settings rather than in the object: touchStateParentScene is set as
 * soon as the back key is handled, statusExit only when the slide in is over. onKeyReleased()
 * chooses the slide by statusExit, and onTouchBegan() ends the application only while it is set.
 * Both handlers use nodes that setUp() finds.
 */
#include "ads/exit_menu.h"

#include "settings/settings_keys.h"
#include "shared/parental_gate.h"
#include "shared/scene_files.h"
#include "stage/actions.h"
#include "stage/application_service.h"
#include "stage/engine.h"
#include "stage/event_dispatcher.h"
#include "stage/menu.h"
#include "stage/settings_store.h"
#include "stage/timeline.h"

namespace {
// How long after a slide starts the settings are changed to match its outcome.
constexpr double kSlideSeconds = 0.5;
constexpr int kKeyPriority = 3;
}  // namespace

std::shared_ptr<exitMenu> exitMenu::createExitMenu(stage::Menu* menu, stage::Node* sceneLayer) {
  auto overlay = stage::Node::make<exitMenu>();
  if (!overlay || !overlay->setUp(menu, sceneLayer)) return nullptr;
  return overlay;
}

bool exitMenu::setUp(stage::Menu* menu, stage::Node* sceneLayer) {
  menu_ = menu;
  sceneLayer_ = sceneLayer;

  stage::TouchListener touch;
  touch.swallowTouches = true;
  touch.onTouchBegan = [this](const stage::Touch& t) { return onTouchBegan(t); };
  touchListener_ = stage::events().addTouchListener(touch, this);

  disabled_ = false;
  stage::KeyListener key;
  key.onKeyReleased = [this](stage::KeyCode code) { onKeyReleased(code); };
  keyListener_ = stage::events().addKeyListenerWithPriority(key, kKeyPriority, this);

  auto root = loadSceneNode("exitMenu.csb");
  root->setPosition(480, 320);
  root->setAnchorPoint({0.5f, 0.5f});
  root->setGlobalZOrder(20);
  // root_ and the pointers taken from it below do not own their nodes, so the panel must stay in
  // the tree while the handlers can run.
  root_ = addChild(root, 0);
  timeline_ = runSceneTimeline(root_, "exitMenu.csb");
  // Holds the first frame until a slide is asked for.
  timeline_->gotoFrameAndPause(0);

  bg_ = root_->require("bg");
  yes_ = bg_->require("yes");
  no_ = bg_->require("no");
  return true;
}

void exitMenu::onKeyReleased(stage::KeyCode code) {
  if (code != stage::KeyCode::Back && code != stage::KeyCode::Backspace) return;
  if (ParentalGate::current()) return;  // the back key closes the grown-ups' gate first
  stage::SettingsStore& store = stage::settings();
  // Written before the slide begins, so the scene below stops taking touches at once and not half
  // a second later.
  keys::write(store, keys::touchStateParentScene, true);
  if (!keys::read(store, keys::statusExit)) {
    slideIn();
  } else {
    slideOut();
  }
}

void exitMenu::slideIn() {
  playTimeline(timeline_, "exitIn", false);
  runAction(stage::seq(stage::delayTime(kSlideSeconds), stage::callFunc([] {
                         // Unless the panel was dismissed meanwhile (the scene is being replaced).
                         stage::SettingsStore& store = stage::settings();
                         if (keys::read(store, keys::touchStateParentScene))
                           keys::write(store, keys::statusExit, true);
                       })));
}

void exitMenu::slideOut() {
  playTimeline(timeline_, "exitOut", false);
  // Both settings are cleared after the delay, so the scene stays blocked while the panel is still
  // moving.
  runAction(stage::seq(stage::delayTime(kSlideSeconds), stage::callFunc([] {
                         keys::write(stage::settings(), keys::touchStateParentScene, false);
                         keys::write(stage::settings(), keys::statusExit, false);
                       })));
}

bool exitMenu::onTouchBegan(const stage::Touch& touch) {
  if (disabled_) return false;
  // The buttons are children of bg_ and their boxes are in its space, so the touch is converted to
  // that space first.
  const stage::Vec2 point = bg_->convertToNodeSpace(touch.location);
  if (no_->boundingBox().containsPoint(point)) {
    runAction(stage::seq(stage::delayTime(kSlideSeconds), stage::callFunc([] {
                           keys::write(stage::settings(), keys::statusExit, false);
                           keys::write(stage::settings(), keys::touchStateParentScene, false);
                         })));
    playTimeline(timeline_, "exitOut", false);
    if (menu_) menu_->setEnabled(true);
  }
  // Until the slide in has finished statusExit is unset, so a touch on "yes" during it does not
  // end the application.
  if (yes_->boundingBox().containsPoint(point) && keys::read(stage::settings(), keys::statusExit)) {
    stage::application().end();
  }
  return false;
}
