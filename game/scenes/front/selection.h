// GamePlaySceneSelection: the village hub. Stand-in until the front end is built: a layer that
// returns to the main menu when touched.
#pragma once

#include "ads/load_ad.h"

class GamePlaySceneSelection : public loadAd {
 public:
  std::string typeName() const override { return "GamePlaySceneSelection"; }
  void onEnter() override;
};
