// loadBanner: a layer that squeezes its scene under the banner advert drawn along the top edge.
#pragma once

#include "stage/scene.h"

// The most a banner may squeeze a scene: a reported height that would leave less than this part
// of the screen (up to past its top, which would fold the scene below the bottom edge, buttons and
// exit menu included) squeezes it this far and no further.
inline constexpr float kMinSceneScale = 0.5f;

class loadBanner : public stage::Layer {
 public:
  std::string typeName() const override { return "loadBanner"; }

  // When the banner height is known ("scaleY"): sends "showAd" and scales `sceneLayer` vertically
  // by 1 − "adData" / device height around its bottom edge, kept within kMinSceneScale … 1 (a
  // height the Java side got wrong must not fold the scene away, or grow it). Else, when
  // "bannerAllowed", asks the Java side for a banner. Else nothing.
  void setSceneScale(stage::Node* sceneLayer);
  // Sends "loadAdMobBanner" with {"bundleid": "loadADMob"}.
  void setScale();

 private:
  stage::Node* bannerScene_ = nullptr;  // the layer that last asked for a banner; kept only
};
