/*
 * Makes silent MP3 data and measures MP3 files from their frame headers alone. The writer puts
 * fixed headers over zeroed frames, with a running remainder deciding which frames get a padding
 * byte. The reader steps past the tags at either end, then turns each frame header into a length
 * that leads to the next one. Playing time is the sum of each frame's samples over its sample
 * rate.
 */
#include "mp3.h"

#include <algorithm>
#include <cmath>

namespace content {
namespace {

constexpr int kSilentBitrate = 32000;
constexpr int kSilentSampleRate = 44100;
constexpr int kSamplesPerFrameV1 = 1152;

// Layer III bit rates in kbit/s by header index (0 = free format, 15 = invalid).
constexpr int kBitratesV1[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                 112, 128, 160, 192, 224, 256, 320, 0};
constexpr int kBitratesV2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr int kSampleRatesV1[3] = {44100, 48000, 32000};

struct FrameHeader {
  int length = 0;  // bytes, header included
  int sampleRate = 0;
  int samples = 0;
};

// The caller must have checked that four bytes are readable at p. A length from here is at least
// 24 bytes (8 kbit/s at 24 kHz), so a walk by lengths moves forward at every step.
bool parseHeader(const uint8_t* p, FrameHeader& out, std::string& why) {
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) {
    why = "no frame sync";
    return false;
  }
  const int version = (p[1] >> 3) & 3;  // 0 = MPEG-2.5, 1 = reserved, 2 = MPEG-2, 3 = MPEG-1
  const int layer = (p[1] >> 1) & 3;    // 1 = Layer III
  if (version == 1) {
    why = "reserved MPEG version";
    return false;
  }
  if (layer != 1) {
    why = "not Layer III";
    return false;
  }
  const int bitrateIndex = p[2] >> 4;
  const int rateIndex = (p[2] >> 2) & 3;
  const int padding = (p[2] >> 1) & 1;
  if (bitrateIndex == 0 || bitrateIndex == 15) {
    why = bitrateIndex == 0 ? "free-format bit rate" : "invalid bit rate";
    return false;
  }
  if (rateIndex == 3) {
    why = "invalid sample rate";
    return false;
  }
  const bool v1 = version == 3;
  const int bitrate = (v1 ? kBitratesV1 : kBitratesV2)[bitrateIndex] * 1000;
  // MPEG-2 halves the MPEG-1 rates and MPEG-2.5 quarters them: index 0 gives 44100, 22050 or 11025
  // Hz.
  const int sampleRate = kSampleRatesV1[rateIndex] >> (v1 ? 0 : (version == 2 ? 1 : 2));
  out.sampleRate = sampleRate;
  out.samples = v1 ? kSamplesPerFrameV1 : kSamplesPerFrameV1 / 2;
  // Bytes are samples / 8 * bit rate / sample rate, so 1152 samples give the factor 144 and 576
  // give 72. At 128 kbit/s and 44.1 kHz that is 417 with the fraction dropped, or 418 with
  // padding.
  out.length = (v1 ? 144 : 72) * bitrate / sampleRate + padding;
  return true;
}

}  // namespace

std::vector<uint8_t> silentMp3(double seconds) {
  const double frameSeconds = static_cast<double>(kSamplesPerFrameV1) / kSilentSampleRate;
  // NaN, infinite, negative and very short lengths give one frame, and the cap of a million keeps
  // the cast to int in range. One second is 38.3 frames, so it gets 39.
  const int frames = std::isfinite(seconds) && seconds > frameSeconds
                         ? static_cast<int>(std::min(std::ceil(seconds / frameSeconds), 1.0e6))
                         : 1;
  const int slotBytes = 144 * kSilentBitrate / kSilentSampleRate;  // 104
  const int slotRest = 144 * kSilentBitrate % kSilentSampleRate;  // carried until a pad byte is due
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(frames) * (slotBytes + 1));
  int carried = 0;
  for (int i = 0; i < frames; ++i) {
    // The remainder is 21600 a frame: 21600, 43200, then 64800, which reaches 44100, so the third
    // frame has 105 bytes and 20700 carries on.
    carried += slotRest;
    const bool pad = carried >= kSilentSampleRate;
    if (pad) carried -= kSilentSampleRate;
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(slotBytes + (pad ? 1 : 0)), 0);
    out[start] = 0xFF;
    out[start + 1] = 0xFB;               // MPEG-1, Layer III, no CRC
    out[start + 2] = pad ? 0x12 : 0x10;  // 32 kbit/s, 44.1 kHz, padding bit
    out[start + 3] = 0xC4;               // mono, original
  }
  return out;
}

bool readMp3Frames(const uint8_t* bytes, size_t size, Mp3Info& info, std::string& error) {
  info = Mp3Info{};
  size_t at = 0;
  size_t end = size;
  if (size >= 10 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3') {
    // ID3v2: ten header bytes, then a 28-bit "syncsafe" size (seven bits per byte).
    if ((bytes[6] | bytes[7] | bytes[8] | bytes[9]) & 0x80) {
      error = "bad ID3v2 tag size";
      return false;
    }
    const size_t tagSize = (static_cast<size_t>(bytes[6]) << 21) |
                           (static_cast<size_t>(bytes[7]) << 14) |
                           (static_cast<size_t>(bytes[8]) << 7) | bytes[9];
    const size_t footer = (bytes[5] & 0x10) ? 10 : 0;
    at = 10 + tagSize + footer;
    // Keeps at <= end, so the unsigned subtractions below cannot wrap.
    if (at > size) {
      error = "ID3v2 tag runs past the end of the file";
      return false;
    }
  }
  if (end - at >= 128 && bytes[end - 128] == 'T' && bytes[end - 127] == 'A' &&
      bytes[end - 126] == 'G') {
    end -= 128;
  }
  double seconds = 0;
  while (at < end) {
    if (end - at < 4) {
      error = "truncated frame header at byte " + std::to_string(at);
      return false;
    }
    FrameHeader header;
    std::string why;
    if (!parseHeader(bytes + at, header, why)) {
      error = why + " at byte " + std::to_string(at);
      return false;
    }
    if (static_cast<size_t>(header.length) > end - at) {
      error = "frame at byte " + std::to_string(at) + " runs past the end of the file";
      return false;
    }
    if (info.frames == 0) info.sampleRate = header.sampleRate;
    ++info.frames;
    seconds += static_cast<double>(header.samples) / header.sampleRate;
    at += static_cast<size_t>(header.length);
  }
  if (info.frames == 0) {
    error = "no MPEG audio frames";
    return false;
  }
  // Set only on success: after a failure midway, frames holds the count so far and seconds is
  // still 0.
  info.seconds = seconds;
  return true;
}

}  // namespace content
