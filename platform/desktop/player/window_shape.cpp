/*
 * Turns the text of a screen size into pixels and shrinks a size to fit the desktop; the device
 * table supplies both the names accepted and the list of them in the error text.
 */
#include "player/window_shape.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "runner/script.h"

namespace desktop {
namespace {

// A side of "WxH": digits only, 1 to the runner's largest window.
bool parseSide(const std::string& text, float& side) {
  // Five digits at most keep the value well inside a long, and the digit test refuses the signs
  // and spaces strtol would accept.
  if (text.empty() || text.size() > 5 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value < 1 || value > kMaxWindowPixels) return false;
  side = static_cast<float>(value);
  return true;
}

}  // namespace

std::optional<stage::Size> parseScreenSize(const std::string& text, std::string& error) {
  for (const DeviceShape& shape : kDeviceShapes) {
    if (text == shape.name) {
      return stage::Size{static_cast<float>(shape.width), static_cast<float>(shape.height)};
    }
  }
  const size_t x = text.find_first_of("xX");
  stage::Size size;
  // The split is at the first x, so "1x2x3" fails on its second side, "2x3".
  if (x != std::string::npos && parseSide(text.substr(0, x), size.width) &&
      parseSide(text.substr(x + 1), size.height)) {
    return size;
  }
  error = "\"" + text + "\" is neither WxH (each side 1 to " + std::to_string(kMaxWindowPixels) +
          ") nor a device (" + deviceShapeNames() + ")";
  return std::nullopt;
}

stage::Size fitToDesktop(stage::Size pixels, stage::Size desktop) {
  float scale = 1.0f;
  if (desktop.width > 0.0f && desktop.height > 0.0f) {
    // One scale for both sides keeps the shape: 2400x1080 on a 1920x1080 desktop takes min(1, 0.8,
    // 1) and becomes 1920x864.
    scale = std::min({1.0f, desktop.width / pixels.width, desktop.height / pixels.height});
  }
  return {std::max(1.0f, std::floor(pixels.width * scale)),
          std::max(1.0f, std::floor(pixels.height * scale))};
}

std::string deviceShapeNames() {
  std::string names;
  for (const DeviceShape& shape : kDeviceShapes) {
    if (!names.empty()) names += ", ";
    names += shape.name;
  }
  return names;
}

}  // namespace desktop
