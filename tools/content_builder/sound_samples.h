// The samples of a sound file, for measuring and levelling it: a 16-bit PCM WAV file (what sox
// writes for the builder) or an MP3 file (decoded with libmpg123, as the pack's players decode it).
// Mono: the channels of a file with more are averaged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace content {

struct SoundSamples {
  int rate = 0;             // Hz
  std::vector<float> mono;  // full scale = 1.0; an MP3 may go beyond it
};

// False, with the reason in `error`, when the bytes are not such a file.
bool readWavSamples(const std::string& bytes, SoundSamples& out, std::string& error);
bool decodeMp3Samples(const std::string& bytes, SoundSamples& out, std::string& error);

// `samples` as a 16-bit PCM mono WAV file, each sample rounded to the nearest step (and held to
// full scale).
std::string wavBytes(const SoundSamples& samples);

}  // namespace content
