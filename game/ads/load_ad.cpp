/*
 * Sends a bridge request for an interstitial; layer and menu are kept as unowned pointers.
 */
#include "ads/load_ad.h"

#include "bridge/bridge_messages.h"

void loadAd::loadInterAd(stage::Node* layer, stage::Menu* menu) {
  adLayer_ = layer;
  adMenu_ = menu;
  const BridgeValue params = loadADMobParams();
  SendMessageWithParams(bridge_messages::kLoadAdMobInterstitial, &params);
}
