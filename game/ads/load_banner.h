// loadBanner: a layer that squeezes its scene under the banner advert drawn along the top edge.
#pragma once

#include "stage/scene.h"

class loadBanner : public stage::Layer {
 public:
  std::string typeName() const override { return "loadBanner"; }

  // When the banner height is known ("scaleY"): sends "showAd" and scales `sceneLayer` vertically
  // by 1 − "adData" / device height around its bottom edge. Else, when "bannerAllowed", asks the
  // Java side for a banner. Else nothing.
  void setSceneScale(stage::Node* sceneLayer);
  // Sends "loadAdMobBanner" with {"bundleid": "loadADMob"}.
  void setScale();

 private:
  stage::Node* bannerScene_ = nullptr;  // the layer that last asked for a banner; kept only
};
