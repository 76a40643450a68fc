// loadAd: the base of every scene and overlay; it carries the interstitial request.
#pragma once

#include "shared/animations.h"
#include "shared/music.h"

namespace stage {
class Menu;
}

class loadAd : public Animations, public Music {
 public:
  std::string typeName() const override { return "loadAd"; }

  // Remembers `layer` and `menu`, then sends "loadAdMobInterstitial" with {"bundleid":
  // "loadADMob"}.
  void loadInterAd(stage::Node* layer, stage::Menu* menu);

 private:
  stage::Node* adLayer_ = nullptr;
  stage::Menu* adMenu_ = nullptr;
};
