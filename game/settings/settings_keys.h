// The one list of keys the game keeps in the settings store, each with its type and the value its
// readers get when the key is absent.
//
// Every read and write of the store in the game goes through these constants:
//
//   keys::read(store, keys::touchState)            // true on a fresh install
//   keys::write(store, keys::adData, bannerHeight)
//
// read/write only accept a value of the key's own type, so an int can't land under a bool key.
// The identifiers spell the stored key exactly (spelling included: "laodingImages",
// "rulesMetaResponce"), so a grep for a key finds both the constant and its readers.
//
// Keys that no native code reads still get a fallback: the store's own (false, 0, "").
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace stage {
class SettingsStore;
}

namespace keys {

struct BoolKey {
  const char* name;
  bool fallback;
};

struct IntKey {
  const char* name;
  int32_t fallback;
};

struct StringKey {
  const char* name;
  const char* fallback;
};

// --- Touch gate and overlays ---------------------------------------------------------------------
// The shared touch gate: isSceneTouchEnable / enableSceneTouch / disableSceneTouch.
inline constexpr BoolKey touchState{"touchState", true};
// An overlay (the exit menu) is on top; the scene below ignores touches. Reset at launch.
inline constexpr BoolKey touchStateParentScene{"touchStateParentScene", false};
// The exit panel is fully in and its yes button may act. Reset at launch.
inline constexpr BoolKey statusExit{"statusExit", false};
// An overlay ad (the promotion notice) is open; the main menu ignores touches.
inline constexpr BoolKey isAdShowing{"isAdShowing", false};
// The main menu has been shown.
inline constexpr BoolKey isOnMain{"isOnMain", false};
// A loading screen of the Java side is up (only the Java side writes it).
inline constexpr BoolKey isOnLoading{"isOnLoading", false};

// --- Sound ---------------------------------------------------------------------------------------
// Background music audible; the boot scene turns it on at every launch.
inline constexpr BoolKey soundState{"soundState", false};
// Sound effects flag; stored, not used.
inline constexpr BoolKey effectState{"effectState", false};

// --- Scene flow (no native reader) ---------------------------------------------------------------
// 5 after an activity scene was built, 0 after the main menu.
inline constexpr IntKey sceneTurn{"sceneTurn", 0};
// Hint position for the hub; activities leaving by home or next write 2.
inline constexpr IntKey HandPointerPosition{"HandPointerPosition", 0};
inline constexpr BoolKey firstStart{"firstStart", false};

// --- Ads -----------------------------------------------------------------------------------------
// Ad state for the Java side. Reset at launch.
inline constexpr BoolKey isAdLoaded{"isAdLoaded", false};
// A video ad is available ("returnFromUnity" 0 sets it, 5 clears it). Reset at launch.
inline constexpr BoolKey unityAdLoaded{"unityAdLoaded", false};
// 0: the festival scene asks for the video ad ("callUnityAd10"); otherwise it loads an
// interstitial. "returnFromUnity" writes 0 for 0 and 1 for 5.
inline constexpr IntKey interstitialCanShow{"interstitialCanShow", 0};
// The banner height is known ("returnFromBanner" sets it; the boot scene clears it).
inline constexpr BoolKey scaleY{"scaleY", false};
// Banner height in device pixels, from "returnFromBanner".
inline constexpr IntKey adData{"adData", 0};
// A banner may be requested; the main menu allows it on entry.
inline constexpr BoolKey bannerAllowed{"bannerAllowed", false};
// Ad pacing values for the Java side; the boot scene writes 2, 5 and 1.
inline constexpr IntKey useCase{"useCase", 0};
inline constexpr IntKey load{"load", 0};
inline constexpr IntKey show{"show", 0};

// --- Rewarded videos -----------------------------------------------------------------------------
// "returnFromUnity" with one of these numbers stores true under "video" + number + "Viewed".
struct VideoViewedKey {
  int number;
  BoolKey key;
};
inline constexpr std::array<VideoViewedKey, 12> videoViewed{{
    {10, {"video10Viewed", false}},
    {11, {"video11Viewed", false}},
    {12, {"video12Viewed", false}},
    {13, {"video13Viewed", false}},
    {20, {"video20Viewed", false}},
    {21, {"video21Viewed", false}},
    {22, {"video22Viewed", false}},
    {23, {"video23Viewed", false}},
    {30, {"video30Viewed", false}},
    {31, {"video31Viewed", false}},
    {32, {"video32Viewed", false}},
    {33, {"video33Viewed", false}},
}};
// The key for rewarded video `number`, or null when the number is not one of the twelve.
const BoolKey* videoViewedKey(int number);

// --- Promotion (main-menu overlay) ---------------------------------------------------------------
// The text the splash scene stores under the string keys below: "nothing cached".
inline constexpr const char* kNoneText = "NULL";
// Cached promotion metadata.
inline constexpr StringKey rulesMetaResponce{"rulesMetaResponce", ""};
inline constexpr StringKey rulesExitMetaResponce{"rulesExitMetaResponce", ""};
// Local paths of downloaded promotion pictures (no native reader).
inline constexpr StringKey exitImagePath{"exitImagePath", ""};
inline constexpr StringKey adImagePath{"adImagePath", ""};
inline constexpr StringKey newImagePath{"newImagePath", ""};
// Promotion pictures are still to be loaded (no native reader).
inline constexpr BoolKey laodingImages{"laodingImages", false};
// The promotion picture is on disk.
inline constexpr BoolKey downloadAdImageComplete{"downloadAdImageComplete", false};
inline constexpr BoolKey downloadExitImageComplete{"downloadExitImageComplete", false};
inline constexpr BoolKey downloadThumbImageComplete{"downloadThumbImageComplete", false};

// --- Typed access --------------------------------------------------------------------------------
bool read(const stage::SettingsStore& store, const BoolKey& key);
int32_t read(const stage::SettingsStore& store, const IntKey& key);
std::string read(const stage::SettingsStore& store, const StringKey& key);

void write(stage::SettingsStore& store, const BoolKey& key, bool value);
void write(stage::SettingsStore& store, const IntKey& key, int32_t value);
void write(stage::SettingsStore& store, const StringKey& key, const std::string& value);
void write(stage::SettingsStore& store, const StringKey& key, const char* value);

// A value of another type (an int for a bool key, a bool for an int key) does not compile.
template <typename T>
void write(stage::SettingsStore& store, const BoolKey& key, T value) = delete;
template <typename T>
void write(stage::SettingsStore& store, const IntKey& key, T value) = delete;
template <typename T>
void write(stage::SettingsStore& store, const StringKey& key, T value) = delete;

}  // namespace keys
