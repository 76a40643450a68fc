// exitMenu: the exit-confirmation overlay. The back key slides its panel in; "yes" ends the
// application once the panel is fully in, "no" or a second back key slides it out. While it is
// up the owning scene ignores touches ("touchStateParentScene").
#pragma once

#include "ads/load_ad.h"
#include "stage/events.h"

namespace stage {
class Menu;
class Timeline;
}  // namespace stage

class exitMenu : public loadAd {
 public:
  // The overlay for `sceneLayer`, or null when its set-up fails. `menu` may be null.
  static std::shared_ptr<exitMenu> createExitMenu(stage::Menu* menu, stage::Node* sceneLayer);
  std::string typeName() const override { return "exitMenu"; }

  bool setUp(stage::Menu* menu, stage::Node* sceneLayer);
  void onKeyReleased(stage::KeyCode code);
  bool onTouchBegan(const stage::Touch& touch);

  // While set, touches on the overlay do nothing.
  void setDisabled(bool on) { disabled_ = on; }

 private:
  void slideIn();
  void slideOut();

  stage::Menu* menu_ = nullptr;
  stage::Node* sceneLayer_ = nullptr;
  stage::ListenerId touchListener_ = 0;
  stage::ListenerId keyListener_ = 0;
  stage::Node* root_ = nullptr;
  stage::Timeline* timeline_ = nullptr;
  stage::Node* bg_ = nullptr;
  stage::Node* yes_ = nullptr;
  stage::Node* no_ = nullptr;
  bool disabled_ = false;
};
