// MPEG audio files as the content pack needs them: silent placeholders, and a frame-level check
// that a file is a well-formed MP3 (MPEG-1, 2 or 2.5 Layer III) without decoding it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace content {

// `seconds` of silence (at least one frame) as MPEG-1 Layer III, 32 kbit/s, 44.1 kHz, mono, no
// CRC: every frame's side information and main data are zero, which any decoder plays as
// silence. Frames are padded the way an encoder pads them, so the stream averages 32 kbit/s.
std::vector<uint8_t> silentMp3(double seconds);

struct Mp3Info {
  int frames = 0;
  int sampleRate = 0;  // of the first frame, in Hz
  double seconds = 0;  // playing time of all frames
};

// Walks the frame chain of a whole file held in memory: an optional ID3v2 tag, then Layer III
// frames back to back up to the end, except for an optional trailing 128-byte ID3v1 tag. False,
// with the byte offset and the reason in `error`, when anything else is found.
bool readMp3Frames(const uint8_t* bytes, size_t size, Mp3Info& info, std::string& error);
inline bool readMp3Frames(const std::vector<uint8_t>& bytes, Mp3Info& info, std::string& error) {
  return readMp3Frames(bytes.data(), bytes.size(), info, error);
}

}  // namespace content
