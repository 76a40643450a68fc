/*
 * Translates between the game and JSON messages exchanged with the Java side. Outgoing values are
 * converted recursively, dumped to one text and handed to the installed channel; incoming text is
 * parsed, reduced to a name and an optional 32-bit number, and turned into settings writes. The
 * banner answer also sends a message back out from within the handler. No state is kept here
 * between calls, so threads meet only in the store, the log and the channel.
 */
#include "bridge/bridge_messages.h"

#include <jansson.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>

#include "bridge/bridge_channel.h"
#include "settings/settings_keys.h"
#include "stage/log.h"
#include "stage/settings_store.h"

namespace {

constexpr const char* kLogTag = "bridge";

struct JsonRelease {
  void operator()(json_t* json) const { json_decref(json); }
};
using JsonPtr = std::unique_ptr<json_t, JsonRelease>;

struct FreeText {
  void operator()(char* text) const { std::free(text); }
};

// The JSON form of `value`, or null when the value is left out.
json_t* toJson(const BridgeValue& value) {
  // The caller receives a new reference and must hand it to a jansson "_new" function, which takes
  // it over even when it fails. That is why the calls below need no release of their own.
  if (const std::string* text = value.text()) {
    return json_stringn(text->data(), text->size());  // null for invalid UTF-8
  }
  if (const BridgeValue::List* list = value.list()) {
    json_t* array = json_array();
    if (array == nullptr) return nullptr;
    for (const BridgeValue& item : *list) {
      json_array_append_new(array, toJson(item));  // a null item is refused: left out
    }
    return array;
  }
  if (const BridgeValue::Dictionary* dictionary = value.dictionary()) {
    json_t* object = json_object();
    if (object == nullptr) return nullptr;
    for (const auto& [key, item] : *dictionary) {
      // Refuses (and releases) the item for a key that is not valid UTF-8; ignores a null item.
      json_object_setn_new(object, key.data(), key.size(), toJson(item));
    }
    return object;
  }
  return nullptr;
}

// The text of `member` of `object` when it is a string.
std::optional<std::string> stringMember(const json_t* object, const char* member) {
  // The looked-up value is borrowed from its object and must not be released; the text is copied
  // out, so it outlives the parsed root.
  const json_t* value = json_object_get(object, member);  // null when object isn't an object
  if (!json_is_string(value)) return std::nullopt;
  return std::string(json_string_value(value), json_string_length(value));
}

// atoi's reading of `text`, or nothing when the number does not fit in 32 bits.
std::optional<int32_t> decimalValue(const std::string& text) {
  // strtol sets errno on overflow but never clears it, so an old ERANGE would reject a good
  // number. The explicit limits matter where long has 64 bits: "3000000000" parses without an
  // error there, yet exceeds 2147483647 and gives nothing.
  errno = 0;
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (errno == ERANGE || value < std::numeric_limits<int32_t>::min() ||
      value > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

void returnFromUnity(int32_t n, stage::SettingsStore& store) {
  stage::logf(kLogTag, "returnFromUnity %d", n);
  if (n == 0) {
    keys::write(store, keys::unityAdLoaded, true);
    keys::write(store, keys::interstitialCanShow, 0);
  } else if (n == 5) {
    keys::write(store, keys::unityAdLoaded, false);
    // A number outside the rewarded-video set yields a null key and falls through without a write.
    keys::write(store, keys::interstitialCanShow, 1);
  } else if (const keys::BoolKey* viewed = keys::videoViewedKey(n)) {
    keys::write(store, *viewed, true);
  }
}

void returnFromBanner(int32_t h, const BridgeHost& host) {
  keys::write(host.store, keys::adData, h);
  keys::write(host.store, keys::scaleY, true);
  stage::logf(kLogTag, "ad size form java %f", static_cast<double>(h));
  const int height = host.deviceSceneHeight ? host.deviceSceneHeight() : 0;
  stage::logf(kLogTag, "device scene height %d", height);
  // IEEE division: a height of 0 (no view yet) logs inf or nan, which is all this value is for.
  static_assert(std::numeric_limits<double>::is_iec559, "division by zero must be defined");
  // For example, a banner of 100 on a height of 800 logs 0.875. The cast makes this a
  // floating-point division; with integers, a zero height would be undefined.
  stage::logf(kLogTag, "scale of scene %f", 1.0 - static_cast<double>(h) / height);
  SendMessageWithParams(bridge_messages::kHideAd);
  stage::log(kLogTag, "breaked here");
}

}  // namespace

BridgeValue loadADMobParams() {
  return BridgeValue::Dictionary{{bridge_messages::kBundleId, bridge_messages::kLoadADMob}};
}

void SendMessageWithParams(const std::string& name, const BridgeValue* params) {
  if (name.empty()) return;
  const JsonPtr message(json_object());
  if (message == nullptr) return;
  // An invalid name makes json_stringn return null, which the setter refuses with a nonzero
  // result, so no nameless message goes out.
  if (json_object_set_new(message.get(), bridge_messages::kNameMember,
                          json_stringn(name.data(), name.size())) != 0) {
    return;
  }
  if (params != nullptr) {
    // The result is ignored on purpose: a null conversion is refused and the message goes out
    // without parameters.
    json_object_set_new(message.get(), bridge_messages::kParamsMember, toJson(*params));
  }
  // Preserving insertion order keeps the name ahead of the parameters. The dumped text comes from
  // malloc, hence the free-based deleter.
  const std::unique_ptr<char, FreeText> text(
      json_dumps(message.get(), JSON_COMPACT | JSON_ENSURE_ASCII | JSON_PRESERVE_ORDER));
  if (text == nullptr) return;
  sendToBridgeChannel(text.get());
}

void CPPNativeCallHandler(const std::string& text, const BridgeHost& host) {
  json_error_t error;
  // Parsing by length lets the parser see a raw NUL byte and refuse it, where a C-string call
  // would stop there and accept the part before it.
  const JsonPtr root(json_loadb(text.data(), text.size(), 0, &error));
  if (root == nullptr) {
    std::fprintf(stderr, "error: on line %d: %s\n", error.line, error.text);
    return;
  }
  const std::optional<std::string> name = stringMember(root.get(), bridge_messages::kNameMember);
  if (!name) return;

  std::optional<int32_t> bundleId;
  // Missing parameters need no check of their own: the inner lookup gives null, and stringMember
  // passes that on as absent.
  if (const std::optional<std::string> bundleText =
          stringMember(json_object_get(root.get(), bridge_messages::kParamsMember),
                       bridge_messages::kBundleId)) {
    bundleId = decimalValue(*bundleText);
  }

  // Returns even without a usable number, so "in helper" is logged for other names only.
  if (*name == bridge_messages::kReturnFromUnity) {
    if (bundleId) returnFromUnity(*bundleId, host.store);
    return;
  }
  stage::log(kLogTag, "in helper");
  if (*name == bridge_messages::kReturnFromBanner && bundleId) returnFromBanner(*bundleId, host);
}
