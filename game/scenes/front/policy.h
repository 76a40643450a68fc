// Policy: the boot scene. It shows nothing, resets the per-run settings and hands over to the
// splash 0.4 s after it has entered.
#pragma once

#include "ads/load_ad.h"

class Policy : public loadAd {
 public:
  static std::shared_ptr<stage::Scene> createScene();
  std::string typeName() const override { return "Policy"; }
  bool init() override;
  void onEnter() override;
  void onEnterTransitionDidFinish() override;
};
