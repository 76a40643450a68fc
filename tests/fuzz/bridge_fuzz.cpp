// libFuzzer target for the incoming bridge handler: any text the Java side could pass in.
//
// Besides crashes and sanitizer reports it checks what the handler may do: write only the keys an
// incoming message writes, send nothing but "hideAd", and only for "returnFromBanner".
//
// The input is the message text as the Java side hands it over; the seeds are real messages of
// both kinds, so the number reading is reached from the start. Parse errors go to stderr; run with
// -close_fd_mask=2 to keep the output readable.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "bridge/bridge_channel.h"
#include "bridge/bridge_messages.h"
#include "game/fake_store.h"
#include "settings/settings_keys.h"
#include "stage/settings_store.h"

namespace {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "bridge_fuzz: %s\n", what);
  std::abort();
}

struct Harness {
  FakeStore store;
  RecordingBridgeChannel channel;
  std::set<std::string> writableKeys;

  Harness() {
    for (const char* key : {keys::unityAdLoaded.name, keys::interstitialCanShow.name,
                            keys::adData.name, keys::scaleY.name}) {
      writableKeys.insert(key);
    }
    for (const keys::VideoViewedKey& entry : keys::videoViewed) writableKeys.insert(entry.key.name);
    setBridgeChannel(&channel);
  }
};

Harness& harness() {
  static Harness* instance = new Harness();  // never destroyed: the channel stays installed
  return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Harness& h = harness();
  h.store.clear();
  h.channel.clear();

  const std::string text(reinterpret_cast<const char*>(data), size);

  const BridgeHost host{h.store, [] { return 640; }};
  CPPNativeCallHandler(text, host);

  for (const stage::SettingEntry& entry : h.store.all()) {
    require(h.writableKeys.count(entry.key) == 1, "wrote a key no incoming message writes");
  }
  const std::vector<std::string> sent = h.channel.texts();
  require(sent.size() <= 1, "sent more than one message");
  if (!sent.empty()) {
    require(sent[0] == R"({"calling_method_name":"hideAd"})", "sent something other than hideAd");
    require(h.store.getBool(keys::scaleY.name, false), "sent hideAd without storing scaleY");
  }
  return 0;
}
