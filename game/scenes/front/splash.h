// Splash: shows the loading screen for 3 s, resets the promotion download state, then opens
// the main menu.
#pragma once

#include "ads/load_ad.h"

namespace stage {
class Sprite;
}

class Splash : public loadAd {
 public:
  static std::shared_ptr<stage::Scene> createScene();
  std::string typeName() const override { return "Splash"; }
  bool init() override;
  void showLoading();

 private:
  stage::Sprite* background_ = nullptr;
  stage::Sprite* title_ = nullptr;
  stage::Vec2 centre_;
  stage::Vec2 barPosition_;
};
