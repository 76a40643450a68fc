/*
 * Runs the main scene's overlay: promotion slots, a privacy notice and an exit panel, loaded from
 * two scene files. After build(), onTouchBegan() and onKeyReleased() decide which of them answers,
 * from exitPanelOpen_, the notice flags, the privacy button's visibility and the scene touch
 * switch. Opening or closing the notice turns scene touch off for the length of the slide, and
 * reopenAfterSlide() turns it on again unless the exit panel has opened meanwhile. The notice's
 * state is also published in the isAdShowing setting.
 */
#include "ads/main_ad.h"

#include "bridge/bridge_messages.h"
#include "settings/settings_keys.h"
#include "shared/parental_gate.h"
#include "shared/scene_files.h"
#include "stage/actions.h"
#include "stage/application_service.h"
#include "stage/engine.h"
#include "stage/event_dispatcher.h"
#include "stage/log.h"
#include "stage/menu.h"
#include "stage/settings_store.h"
#include "stage/timeline.h"

namespace {

constexpr int kKeyPriority = 3;
constexpr float kPanelGlobalZ = 20;
// The policy address sits a little right of where the notice's layout puts it.
constexpr float kLinkNudge = 6;

// Whether `node` (in its parent's space, where its box is) contains the design point `world`.
bool hits(const stage::Node* node, stage::Vec2 world) {
  const stage::Node* parent = node->parent();
  // Without a parent there is no space to compare in, so the node counts as not hit.
  if (!parent) return false;
  return node->boundingBox().containsPoint(parent->convertToNodeSpace(world));
}

// A panel root: centred on the design area, drawn above the menu.
void placePanel(stage::Node* root) {
  // With the anchor in the middle, the panel's centre lands on (480, 320), the middle of a 960 ×
  // 640 design area.
  root->setPosition(480, 320);
  root->setAnchorPoint({0.5f, 0.5f});
  root->setGlobalZOrder(kPanelGlobalZ);
}

}  // namespace

std::shared_ptr<mainAd> mainAd::createmainAd(stage::Menu* menu, stage::Node* mainLayer) {
  auto overlay = stage::Node::make<mainAd>();
  if (!overlay || !overlay->build(menu, mainLayer)) return nullptr;
  return overlay;
}

bool mainAd::build(stage::Menu* menu, stage::Node* mainLayer) {
  menu_ = menu;
  mainLayer_ = mainLayer;
  stage::SettingsStore& store = stage::settings();
  // Read once: later changes to these settings do not reach this overlay, unlike isOnLoading,
  // which is read at each back key that closes the exit panel.
  isOnMain_ = keys::read(store, keys::isOnMain);
  adImageReady_ = keys::read(store, keys::downloadAdImageComplete);
  thumbImageReady_ = keys::read(store, keys::downloadThumbImageComplete);
  exitImageReady_ = keys::read(store, keys::downloadExitImageComplete);
  // No promotion content is fetched here: the slots only show what another part has downloaded.
  if (keys::read(store, keys::rulesMetaResponce) == keys::kNoneText &&
      keys::read(store, keys::rulesExitMetaResponce) == keys::kNoneText) {
    stage::log("mainAd", "no promotion data");
  }

  stage::TouchListener touch;
  touch.swallowTouches = true;
  touch.onTouchBegan = [this](const stage::Touch& t) { return onTouchBegan(t); };
  touchListener_ = stage::events().addTouchListener(touch, this);
  // Starts each visit with the notice marked as closed, whatever value was stored before.
  keys::write(store, keys::isAdShowing, false);

  auto panel = loadSceneNode("mainAd.csb");
  placePanel(panel.get());
  panel_ = addChild(panel, 0);
  panelTimeline_ = runSceneTimeline(panel_, "mainAd.csb");
  // Keeps the panel on its first frame until openNotice() plays the notice in.
  panelTimeline_->gotoFrameAndPause(0);
  ad_ = panel_->require("ad");
  adCross_ = ad_->require("cross");
  newImg_ = panel_->require("newImg");
  newAppImages_ = newImg_->require("newAppImages");
  privacyBtn_ = panel_->require("privacyBtn");
  modal_ = panel_->require("modal");
  noticeCross_ = modal_->require("cross");
  link_ = modal_->require("link");
  btnOk_ = modal_->require("btnOk");
  link_->setPositionX(link_->positionX() + kLinkNudge);

  // Hiding the slot also switches off its cross, because onTouchBegan() tests the slot's
  // visibility first.
  if (!adImageReady_) {
    ad_->setVisible(false);
    ad_->setOpacity(0);
  }
  if (!thumbImageReady_) {
    newImg_->setVisible(false);
    newImg_->setOpacity(0);
  }

  runAction(stage::seq(stage::delayTime(kSettleSeconds), stage::callFunc([this] {
                         // The back key may have opened the exit panel during the wait, and the
                         // scene must then stay untouchable.
                         if (!exitPanelOpen_) enableSceneTouch();
                       })));

  // The exit panel is built whatever the promotion state: the back key must always find it.
  buildExitPanel();
  return true;
}

void mainAd::buildExitPanel() {
  enableSceneTouch();
  exitPanelOpen_ = false;
  stage::KeyListener key;
  key.onKeyReleased = [this](stage::KeyCode code) { onKeyReleased(code); };
  keyListener_ = stage::events().addKeyListenerWithPriority(key, kKeyPriority, this);

  auto root = loadSceneNode("exitMenu.csb");
  placePanel(root.get());
  exitRoot_ = addChild(root, 0);
  exitTimeline_ = runSceneTimeline(exitRoot_, "exitMenu.csb");
  exitTimeline_->gotoFrameAndPause(0);
  bg_ = exitRoot_->require("bg");
  yes_ = bg_->require("yes");
  no_ = bg_->require("no");
}

void mainAd::setMenuEnabled(bool on) {
  // The menu may be null, so changes to it go through here.
  if (menu_) menu_->setEnabled(on);
}

// Gives control back once a slide has had time to finish. `noticeClosed` is copied into the
// callback, while exitPanelOpen_ is read when the callback runs, so an exit panel opened during
// the wait keeps scene touch off.
void mainAd::reopenAfterSlide(bool noticeClosed) {
  runAction(stage::seq(stage::delayTime(kSlideSeconds), stage::callFunc([this, noticeClosed] {
                         if (!exitPanelOpen_) enableSceneTouch();
                         // Cleared only now, so others see the notice as showing until it has slid
                         // out.
                         if (noticeClosed) keys::write(stage::settings(), keys::isAdShowing, false);
                         setMenuEnabled(true);
                       })));
}

// --- touches -------------------------------------------------------------------------------------

bool mainAd::onTouchBegan(const stage::Touch& touch) {
  const stage::Vec2 world = touch.location;
  // This test comes first: while scene touch is off or the exit panel is open, a touch can reach
  // nothing but the exit panel's buttons.
  if (!isSceneTouchEnable() || exitPanelOpen_) {
    handleExitPanel(world);
    return false;
  }
  if (privacyBtn_->isVisible() && hits(privacyBtn_, world)) {
    openNotice();
    return false;
  }
  // The button's visibility separates the cases: while it shows, a touch can open the notice; once
  // it is hidden, the notice's cross and OK button are tested instead.
  if (!privacyBtn_->isVisible() && (hits(noticeCross_, world) || hits(btnOk_, world))) {
    closeNotice();
    return false;
  }
  // A downloaded promotion picture can be put away with its cross.
  if (ad_->isVisible() && hits(adCross_, world)) {
    ad_->setVisible(false);
    return false;
  }
  handleExitPanel(world);
  return false;
}

void mainAd::handleExitPanel(stage::Vec2 world) {
  // Both buttons are children of bg_, so one conversion into its space serves both tests.
  const stage::Vec2 point = bg_->convertToNodeSpace(world);
  if (no_->boundingBox().containsPoint(point)) closeExitPanel(true);
  if (yes_->boundingBox().containsPoint(point)) stage::application().end();
}

void mainAd::openNotice() {
  // Keeps touches from reaching the notice while it slides in; the reopenAfterSlide() call at the
  // end lifts this.
  disableSceneTouch();
  privacyBtn_->setVisible(false);
  link_->setVisible(true);
  playTimeline(panelTimeline_, "policyInComing", false);
  // Set as soon as the notice starts to move, whereas closing clears it only after the slide.
  keys::write(stage::settings(), keys::isAdShowing, true);
  noticeShowing_ = true;
  reopenAfterSlide(false);
}

// Reached from a touch and from the back key. The flag drops at once, but isAdShowing follows
// after the slide.
void mainAd::closeNotice() {
  disableSceneTouch();
  privacyBtn_->setVisible(false);  // once hidden, it stays hidden for this visit
  link_->setVisible(false);
  noticeShowing_ = false;
  playTimeline(panelTimeline_, "policyOutGoing", false);
  reopenAfterSlide(true);
}

void mainAd::closeExitPanel(bool sendHideAd) {
  // Must be cleared before the delayed callback runs, or that callback would leave scene touch
  // off.
  exitPanelOpen_ = false;
  if (sendHideAd) SendMessageWithParams(bridge_messages::kHideAd);
  reopenAfterSlide(false);
  playTimeline(exitTimeline_, "exitOut", false);
}

// --- keys ----------------------------------------------------------------------------------------

void mainAd::onKeyReleased(stage::KeyCode code) {
  if (code != stage::KeyCode::Back && code != stage::KeyCode::Backspace) return;
  if (ParentalGate::current()) return;  // the back key closes the grown-ups' gate first

  // The button is hidden while the notice shows, and after a back key has hidden it.
  if (!privacyBtn_->isVisible() && !noticeClosedByKey_) {
    noticeClosedByKey_ = true;
    closeNotice();
    return;
  }

  if (!exitPanelOpen_) {
    if (!noticeShowing_) {
      playTimeline(exitTimeline_, "exitIn", false);
      // Set at the start of the slide, so a reopenAfterSlide() callback still waiting finds the
      // panel open and does not enable scene touch.
      exitPanelOpen_ = true;
      SendMessageWithParams(bridge_messages::kHideAd);
    }
    privacyBtn_->setVisible(false);
    noticeShowing_ = false;
    playTimeline(panelTimeline_, "policyOutGoing", false);
    disableSceneTouch();
    // With the exit panel open, the menu stays off until closeExitPanel() has slid it out and
    // reopenAfterSlide() enables it again.
    setMenuEnabled(false);
    return;
  }

  const bool onLoading = keys::read(stage::settings(), keys::isOnLoading);
  // The panel is open, so this key closes it. The hide message goes out only on the main scene or
  // during loading, while a touch on "no" sends it regardless.
  closeExitPanel(isOnMain_ || onLoading);
}
