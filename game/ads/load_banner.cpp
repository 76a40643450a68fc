#include "ads/load_banner.h"

#include <algorithm>

#include "bridge/bridge_messages.h"
#include "settings/settings_keys.h"
#include "shared/device_metrics.h"
#include "stage/engine.h"
#include "stage/log.h"
#include "stage/settings_store.h"

namespace {
constexpr const char* kLogTag = "banner";
}  // namespace

bool loadBanner::isSaneBannerHeight(int32_t banner, int deviceHeight) {
  return banner >= 0 && deviceHeight > 0 && static_cast<int64_t>(banner) * 4 <= deviceHeight;
}

void loadBanner::setSceneScale(stage::Node* sceneLayer) {
  stage::SettingsStore& store = stage::settings();
  const bool heightKnown = keys::read(store, keys::scaleY);
  const bool allowed = keys::read(store, keys::bannerAllowed);
  if (heightKnown) {
    const int deviceHeight = currentDeviceSceneHeight();
    const int32_t banner = keys::read(store, keys::adData);
    if (!isSaneBannerHeight(banner, deviceHeight)) {
      // The height comes from the Java side; a wrong one would squeeze the scene to nothing or
      // mirror it. The scene keeps its full height as if there were no banner.
      if (refusedBanner_ != banner) {  // once per layer and height: the main menu asks every 0.2 s
        stage::logf(kLogTag,
                    "banner height %d does not fit a screen %d high; the scene keeps its height",
                    static_cast<int>(banner), deviceHeight);
        refusedBanner_ = banner;
      }
      return;
    }
    SendMessageWithParams(bridge_messages::kShowAd);
    const float scale = 1.0f - static_cast<float>(banner) / static_cast<float>(deviceHeight);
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
