// Real sounds for the content pack, rendered with command-line tools: voice lines spoken by
// festival, effects and music synthesised by sox (sound_recipes.h), everything
// brought to its kind's loudness (sound_levels.h) and encoded to MP3 by lame. Each sound is made
// in a private temporary folder of its own (so sounds render in parallel), and checked (its
// frames, its length, and its loudness as decoded) before it is written, atomically, to its
// place.
//
// When a tool is missing the build falls back to renderSilentSound, and says so.
#pragma once

#include <string>

#include "pack_sources.h"
#include "sound_renderer.h"

namespace content {

// Where the tools are: absolute paths, found once when the build starts.
struct SoundTools {
  std::string festival, sox, lame;
};

// How a build renders its sounds.
struct SoundRendering {
  SoundRenderer render = renderSilentSound;
  std::string style = kSilentSoundStyle;  // for BuildOptions::soundStyle
  std::string note;  // one line for the build log when the sounds will be silent, else empty
};

// The environment variable that makes every sound silent when set to anything but "" or "0".
constexpr const char* kSilentSoundsVariable = "NURSERY_SILENT_SOUNDS";

// Renders `sound` with the tools and writes it to `path` as renderSilentSound does. Effects and
// music last the sound's `seconds` (plus the encoder's delay and padding); a voice line lasts as
// long as it takes to say.
bool renderToolSound(const SoundTools& tools, const SoundEntry& sound, const std::string& path,
                     std::string& error);

// How to render sounds: with the tools on `searchPath` (PATH's syntax) when all three are there
// and `silentFlag` (the value of kSilentSoundsVariable, or null) is unset, "" or "0"; silent
// otherwise, with a note saying why.
SoundRendering chooseSoundRendering(const char* searchPath, const char* silentFlag);

}  // namespace content
