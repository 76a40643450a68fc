// The shape of the screen the player shows the game on: the window's own size, a size in pixels
// (--size 2400x1080) or a device's (--size phone). With a size of its own the game is given that
// many pixels, as the device gives them, and the window shows them at the largest size of that
// shape that fits the desktop; the exact-fit stretch therefore looks as it does on the device.
#pragma once

#include <optional>
#include <string>

#include "stage/geometry.h"

namespace desktop {

// A named device shape.
struct DeviceShape {
  const char* name;
  int width;  // pixels, landscape
  int height;
};

inline constexpr DeviceShape kDeviceShapes[] = {
    {"phone", 2400, 1080},       // a tall phone (20:9)
    {"phone-16x9", 1920, 1080},  // an older phone
    {"tablet", 2048, 1536},      // a 4:3 tablet
    {"design", 960, 640},        // the design area, pixel for pixel
};

// "WxH" (each side 1 to 16384, as a script's window command) or a shape's name; nullopt with
// `error` set otherwise.
std::optional<stage::Size> parseScreenSize(const std::string& text, std::string& error);

// The largest size of `pixels`' shape within `desktop` (screen units; an empty desktop: no
// limit), never larger than `pixels` itself; each side at least 1.
stage::Size fitToDesktop(stage::Size pixels, stage::Size desktop);

// "phone, phone-16x9, tablet, design": the names --size takes.
std::string deviceShapeNames();

}  // namespace desktop
