/*
 * Builds the whole silent MP3 in memory first, so the only failure it reports is the write's.
 */
#include "sound_renderer.h"

#include <cstdint>
#include <vector>

#include "file_bytes.h"
#include "mp3.h"

namespace content {

bool renderSilentSound(const SoundEntry& sound, const std::string& path, std::string& error) {
  const std::vector<uint8_t> bytes = silentMp3(sound.seconds);
  return writeFileAtomically(path, bytes.data(), bytes.size(), error);
}

}  // namespace content
