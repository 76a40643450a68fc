// mainAd: the main menu's overlay. It holds the privacy notice (opened by the privacy button,
// closed by its cross, its OK button or the back key), the menu's own exit panel for the back key
// ("yes" ends the application, "no" or another back key closes it) and the two promotion slots,
// which stay hidden unless their pictures are marked as downloaded.
//
// While the exit panel is open scene touches stay off, so the menu below does not react; none of
// the overlay's delayed re-openings switches them back on under an open panel.
#pragma once

#include <memory>

#include "ads/load_ad.h"
#include "stage/events.h"

namespace stage {
class Menu;
class Timeline;
}  // namespace stage

class mainAd : public loadAd {
 public:
  // The overlay for the main-menu layer `mainLayer`, or null when it cannot be built. `menu` may
  // be null (the main menu passes none).
  static std::shared_ptr<mainAd> createmainAd(stage::Menu* menu, stage::Node* mainLayer);
  std::string typeName() const override { return "mainAd"; }

  bool build(stage::Menu* menu, stage::Node* mainLayer);
  // Never claims the touch: the main menu below still gets it.
  bool onTouchBegan(const stage::Touch& touch);
  void onKeyReleased(stage::KeyCode code);

  bool exitPanelOpen() const { return exitPanelOpen_; }
  bool noticeShowing() const { return noticeShowing_; }
  bool noticeClosedByKey() const { return noticeClosedByKey_; }

  // Seconds the notice and the exit panel take to slide; scene touches come back after it.
  static constexpr double kSlideSeconds = 0.5;
  // Scene touches are switched on this long after the overlay starts.
  static constexpr double kSettleSeconds = 4.0;

 private:
  void buildExitPanel();
  // The exit panel's buttons: "no" closes it, "yes" ends the application.
  void handleExitPanel(stage::Vec2 world);
  void openNotice();
  void closeNotice();
  void closeExitPanel(bool sendHideAd);
  // After the slide: scene touches on (unless the exit panel is open by then), "isAdShowing"
  // false when `noticeClosed`, and the menu enabled.
  void reopenAfterSlide(bool noticeClosed);
  void setMenuEnabled(bool on);

  stage::Menu* menu_ = nullptr;
  stage::Node* mainLayer_ = nullptr;
  stage::ListenerId touchListener_ = 0;
  stage::ListenerId keyListener_ = 0;

  // "mainAd.csb"
  stage::Node* panel_ = nullptr;
  stage::Timeline* panelTimeline_ = nullptr;
  stage::Node* ad_ = nullptr;
  stage::Node* adCross_ = nullptr;
  stage::Node* newImg_ = nullptr;
  stage::Node* newAppImages_ = nullptr;
  stage::Node* privacyBtn_ = nullptr;
  stage::Node* modal_ = nullptr;
  stage::Node* noticeCross_ = nullptr;
  stage::Node* link_ = nullptr;
  stage::Node* btnOk_ = nullptr;

  // "exitMenu.csb"
  stage::Node* exitRoot_ = nullptr;
  stage::Timeline* exitTimeline_ = nullptr;
  stage::Node* bg_ = nullptr;
  stage::Node* yes_ = nullptr;
  stage::Node* no_ = nullptr;

  bool isOnMain_ = false;
  bool adImageReady_ = false;
  bool thumbImageReady_ = false;
  bool exitImageReady_ = false;

  bool exitPanelOpen_ = false;
  bool noticeShowing_ = false;
  bool noticeClosedByKey_ = false;  // the back key has closed the notice once this visit
};
