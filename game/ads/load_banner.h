// loadBanner: a layer that squeezes its scene under the banner advert drawn along the top edge.
#pragma once

#include <cstdint>
#include <optional>

#include "stage/scene.h"

class loadBanner : public stage::Layer {
 public:
  std::string typeName() const override { return "loadBanner"; }

  // When the banner height is known ("scaleY"): sends "showAd" and scales `sceneLayer` vertically
  // by 1 − "adData" / device height around its bottom edge. A height outside 0 … a quarter of the
  // device height counts as no banner: one log line, nothing sent, the scene keeps its scale.
  // Else, when "bannerAllowed", asks the Java side for a banner. Else nothing.
  void setSceneScale(stage::Node* sceneLayer);
  // Whether a banner `banner` device pixels high may squeeze a screen `deviceHeight` pixels high.
  static bool isSaneBannerHeight(int32_t banner, int deviceHeight);
  // Sends "loadAdMobBanner" with {"bundleid": "loadADMob"}.
  void setScale();

 private:
  stage::Node* bannerScene_ = nullptr;    // the layer that last asked for a banner; kept only
  std::optional<int32_t> refusedBanner_;  // the banner height last refused (and logged)
};
