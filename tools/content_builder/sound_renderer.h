// How the builder makes a sound of a list: the renderer it is given, and the silent one that
// every build can fall back on (the tools' renderer is in sound_tools.h).
#pragma once

#include <functional>
#include <string>

#include "pack_sources.h"

namespace content {

// Writes one sound to the filesystem path `path` (its folder exists). False with the reason in
// `error` on failure.
using SoundRenderer =
    std::function<bool(const SoundEntry& sound, const std::string& path, std::string& error)>;

// silentMp3 of the sound's length, written atomically: the renderer of builds without the sound
// tools.
bool renderSilentSound(const SoundEntry& sound, const std::string& path, std::string& error);
// The BuildOptions::soundStyle of renderSilentSound.
constexpr const char* kSilentSoundStyle = "silent";

}  // namespace content
