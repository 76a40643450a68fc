#include "ads/load_banner.h"

#include <algorithm>

#include "bridge/bridge_messages.h"
#include "settings/settings_keys.h"
#include "shared/device_metrics.h"
#include "stage/engine.h"
#include "stage/settings_store.h"

void loadBanner::setSceneScale(stage::Node* sceneLayer) {
  stage::SettingsStore& store = stage::settings();
  const bool heightKnown = keys::read(store, keys::scaleY);
  const bool allowed = keys::read(store, keys::bannerAllowed);
  if (heightKnown) {
    SendMessageWithParams(bridge_messages::kShowAd);
    const int deviceHeight = currentDeviceSceneHeight();
    const float banner = static_cast<float>(keys::read(store, keys::adData));
    float scale = deviceHeight > 0 ? 1.0f - banner / static_cast<float>(deviceHeight) : 1.0f;
    scale = std::min(1.0f, std::max(kMinSceneScale, scale));
    sceneLayer->setAnchorPoint({0, 0});
    sceneLayer->setScaleY(scale);
  } else if (allowed) {
    bannerScene_ = sceneLayer;
    setScale();
  }
}

void loadBanner::setScale() {
  const BridgeValue params = loadADMobParams();
  SendMessageWithParams(bridge_messages::kLoadAdMobBanner, &params);
}
