// MainMenu: the title screen. Stand-in until the front end is built: a layer that opens the
// selection hub when touched.
#pragma once

#include "ads/load_ad.h"

class MainMenu : public loadAd {
 public:
  std::string typeName() const override { return "MainMenu"; }
  bool init() override;
  void onEnter() override;
};
