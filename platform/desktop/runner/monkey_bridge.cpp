/*
 * Builds the random texts that the monkey feeds to the bridge. randomBridgeText either hands over
 * to garbage, which strings together JSON fragments and stray characters, or assembles a message
 * from a listed name and a parameter part of random shape. Nothing is kept between calls except
 * the state of the caller's MonkeyRandom, so the number and order of draws belong to what a seed
 * replays: adding, removing or reordering one changes the rest of the run.
 */
#include "runner/monkey_bridge.h"

#include <iterator>

namespace desktop {
namespace {

// What the game may ever be told by the Java side, and then some.
const char* const kBridgeNames[] = {"returnFromUnity", "returnFromBanner",  "hideAd",
                                    "showAd",          "RecieveCppMessage", ""};
// Plain numbers mixed with texts that strain a number parser: trailing letters, an exponent,
// leading blanks, a value past 64 bits, one below the smallest 32-bit integer. None holds a quote
// or a backslash, because randomBridgeText pastes them between quotes without escaping.
const char* const kBundleIds[] = {"0",    "5",   "10",
                                  "11",   "12",  "13",
                                  "20",   "21",  "22",
                                  "23",   "30",  "31",
                                  "32",   "33",  "14",
                                  "-1",   "",    "abc",
                                  "7x",   "1e9", "99999999999999999999",
                                  "  42", "nan", "-2147483649",
                                  "3.5"};

std::string garbage(MonkeyRandom& random) {
  static const char* const kPieces[] = {"{",
                                        "}",
                                        "[",
                                        "]",
                                        "\"",
                                        ":",
                                        ",",
                                        "\\",
                                        "\\u0000",
                                        "null",
                                        "true",
                                        "calling_method_name",
                                        "calling_method_params",
                                        "bundleid",
                                        "returnFromBanner",
                                        "returnFromUnity",
                                        " ",
                                        "\xff",
                                        "\xc3\xa9",
                                        "\xe2\x82",
                                        "1e999",
                                        "-0",
                                        "\t"};
  std::string text;
  // Zero pieces is possible and gives an empty text.
  const int64_t pieces = random.between(0, 40);
  for (int64_t i = 0; i < pieces; ++i) {
    if (random.chance(0.3)) {
      text += static_cast<char>(random.between(0x20, 0x7e));
    } else {
      text += kPieces[random.below(std::size(kPieces))];
    }
  }
  // Discards the pieces built above in favour of up to 3000 brackets that are never closed, which
  // drives a recursive parser deep.
  if (random.chance(0.05)) text = std::string(static_cast<size_t>(random.between(1, 3000)), '[');
  return text;
}

}  // namespace

std::string randomBridgeText(MonkeyRandom& random, bool valid) {
  if (!valid) return garbage(random);
  const std::string name = kBridgeNames[random.below(std::size(kBridgeNames))];
  std::string text = "{\"calling_method_name\":\"" + name + "\"";
  // Cases 0 to 3 come up one time in eight each; 4 to 7 fall to the default, so half the draws use
  // kBundleIds.
  switch (random.below(8)) {
    case 0:
      break;  // no parameters
    case 1:
      text += ",\"calling_method_params\":[1,2]";
      break;
    case 2:
      text +=
          ",\"calling_method_params\":{\"bundleid\":" + std::to_string(random.between(-5, 400)) +
          "}";
      break;
    case 3: {
      // A banner height anywhere up to past the window's height.
      text += ",\"calling_method_params\":{\"bundleid\":\"" +
              std::to_string(random.between(0, 2000)) + "\"}";
      break;
    }
    default:
      text += ",\"calling_method_params\":{\"bundleid\":\"" +
              std::string(kBundleIds[random.below(std::size(kBundleIds))]) + "\"}";
      break;
  }
  text += "}";
  // Nearly every real banner is a plausible height; give those most of the weight.
  if (name == "returnFromBanner" && random.chance(0.6)) {
    // Replaces the whole message, whichever shape was drawn above. The chance is drawn only for
    // this name, since && stops at a name that differs.
    text =
        "{\"calling_method_name\":\"returnFromBanner\",\"calling_method_params\":{\"bundleid\":"
        "\"" +
        std::to_string(random.between(0, 200)) + "\"}}";
  }
  return text;
}

}  // namespace desktop
