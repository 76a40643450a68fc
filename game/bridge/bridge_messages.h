// The message bridge to the app's Java side (ads and store).
//
// Wire form, both ways: one compact JSON object, every non-ASCII character escaped,
//   {"calling_method_name":NAME,"calling_method_params":PARAMS}
// with "calling_method_params" left out when a message has none.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "bridge/bridge_value.h"

namespace stage {
class SettingsStore;
}

namespace bridge_messages {
// Sent by the game.
inline constexpr const char* kLoadAdMobBanner = "loadAdMobBanner";
inline constexpr const char* kHideAd = "hideAd";
inline constexpr const char* kShowAd = "showAd";
inline constexpr const char* kLoadAdMobInterstitial = "loadAdMobInterstitial";
inline constexpr const char* kCallUnityAd10 = "callUnityAd10";
inline constexpr const char* kCallChartBoostInterAd = "callChartBoostInterAd";
// Received from the Java side.
inline constexpr const char* kReturnFromUnity = "returnFromUnity";
inline constexpr const char* kReturnFromBanner = "returnFromBanner";

// Members of the wire object and of its parameters.
inline constexpr const char* kNameMember = "calling_method_name";
inline constexpr const char* kParamsMember = "calling_method_params";
inline constexpr const char* kBundleId = "bundleid";
inline constexpr const char* kLoadADMob = "loadADMob";
}  // namespace bridge_messages

// {"bundleid": "loadADMob"}: the parameters of the banner layer's "loadAdMobBanner" and of
// "loadAdMobInterstitial", the only parameters the game ever sends.
BridgeValue loadADMobParams();

// Sends message `name` to the Java side through the installed BridgeChannel; `params` null means
// a message without parameters. An empty name sends nothing. Parameters convert recursively:
// a dictionary becomes an object (members in key order), a list an array, a text a string;
// anything else is left out (a top-level "anything else" leaves "calling_method_params" out).
// A text or key that is not valid UTF-8 can't be a JSON string and is left out the same way; a
// name that is not valid UTF-8 sends nothing. Thread-safe.
void SendMessageWithParams(const std::string& name, const BridgeValue* params = nullptr);

// What the incoming handler may touch. The JNI layer (or a test) wires it up.
struct BridgeHost {
  stage::SettingsStore& store;
  // The view's vertical scale times the window height in pixels, truncated. Only logged. Called on
  // the handler's thread, so it must be safe there; empty reads as 0.
  std::function<int()> deviceSceneHeight;
};

// The native side of the Java bridge class's "CPPNativeCallHandler": handles one incoming message
// text, on whatever thread the Java side calls it, touching only host.store, the log (tag
// "bridge") and the outgoing channel.
//
//   "returnFromUnity" with bundleid n: logs "returnFromUnity %d"; n 0 stores unityAdLoaded true and
//     interstitialCanShow 0; n 5 stores false and 1; n one of the twelve rewarded-video numbers
//     stores true under its "video<n>Viewed" key; any other n does nothing more.
//   Any other name: logs "in helper". For "returnFromBanner" with bundleid h it then stores
//     adData h and scaleY true (in that order: readers that see scaleY find adData set), logs
//     "ad size form java %f", "device scene height %d" and "scale of scene %f" (1 - h / height),
//     sends "hideAd" and logs "breaked here".
//
// The text comes from outside the process and is never trusted:
//   - Not JSON (including invalid UTF-8, a raw NUL byte, a "\u0000" escape, lone surrogates,
//     nesting deeper than the parser's limit, trailing text, an empty text, a bare number or
//     string at the top): "error: on line %d: %s\n" on stderr with the parser's line and message;
//     nothing else happens. Escaped NULs are refused (the parser's default): let through, a
//     bundleid "5\u0000..." would read as 5.
//   - A top-level array, or an object without a string "calling_method_name": nothing happens.
//     A name of any other type counts as absent. Names compare exactly (case, spaces).
//   - bundleid is present only when "calling_method_params" is an object whose "bundleid" is a
//     string; any other type, anywhere, counts as absent (no effect, nothing sent).
//   - The bundleid text converts like the C library's atoi: leading white space, an optional
//     sign, then decimal digits up to the first other character; no digits at all gives 0 ("",
//     "abc", "0x10" all read as 0, " 12abc" as 12). Unlike atoi it can't overflow: a number
//     outside the 32-bit range counts as absent, because no value it could be clamped to is a
//     banner height or a video event the Java side meant.
//   - A banner height of 0 or below is stored as it comes; the banner layer decides what to make
//     of it.
// Duplicate members: the last one wins.
void CPPNativeCallHandler(const std::string& text, const BridgeHost& host);
