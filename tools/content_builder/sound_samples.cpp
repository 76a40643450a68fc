/*
 * Turns WAV or MP3 bytes into one channel of floats, and such floats back into WAV bytes. Both
 * readers pass interleaved frames through appendMono, the WAV reader in one go and the MP3 reader
 * buffer by buffer as libmpg123 hands them over. Each resets the rate at its start or once the
 * decoder is open, and a failure can leave `out` partly filled, so use it only after true.
 */
#include "sound_samples.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace content {
namespace {

// Little-endian, whatever the host's order. Each char goes through uint8_t first, as a signed char
// of 0x80 or more would spread its sign over the higher bytes. The caller makes sure that at + 3
// is inside `b`.
uint32_t le32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

// Frames of `channels` interleaved floats, averaged into `out`.
void appendMono(const float* frames, size_t count, int channels, std::vector<float>& out) {
  // Stops at the last whole frame: 7 floats of 2 channels give 3 samples, and the odd float is
  // dropped.
  for (size_t i = 0; i + channels <= count; i += channels) {
    float sum = 0;
    for (int c = 0; c < channels; ++c) sum += frames[i + c];
    out.push_back(sum / channels);
  }
}

}  // namespace

bool readWavSamples(const std::string& bytes, SoundSamples& out, std::string& error) {
  out.rate = 0;
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    error = "not a WAV file";
    return false;
  }
  int channels = 0, bits = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const size_t size = le32(bytes, at + 4), body = at + 8;
    // Compared by subtraction, which cannot wrap because the loop condition keeps `body` within
    // the bytes; body + size could overflow a 32-bit size_t.
    if (size > bytes.size() - body) {
      error = "a WAV chunk runs past the end";
      return false;
    }
    if (id == "fmt " && size >= 16) {
      const int format = le16(bytes, body);
      channels = le16(bytes, body + 2);
      out.rate = static_cast<int>(le32(bytes, body + 4));
      bits = le16(bytes, body + 14);
      // 1 = PCM; 0xFFFE = extensible, which sox uses for more than two channels.
      if ((format != 1 && format != 0xFFFE) || bits != 16 || channels < 1 || out.rate <= 0) {
        error = "not a 16-bit PCM WAV file";
        return false;
      }
    } else if (id == "data") {
      // The channel count is needed to split the data into frames, so the format chunk has to come
      // first.
      if (channels == 0) {
        error = "WAV data before its format";
        return false;
      }
      std::vector<float> frames(size / 2);
      for (size_t i = 0; i < frames.size(); ++i) {
        // Dividing by 32768 maps the lowest step, -32768, to exactly -1.0; the highest, 32767,
        // lands just under 1.0.
        frames[i] = static_cast<int16_t>(le16(bytes, body + 2 * i)) / 32768.0f;
      }
      out.mono.clear();
      appendMono(frames.data(), frames.size(), channels, out.mono);
      return true;
    }
    // RIFF chunks start at even offsets, so one of 5 bytes is followed by a padding byte that its
    // size does not count.
    at = body + size + (size & 1);
  }
  error = "a WAV file without data";
  return false;
}

std::string wavBytes(const SoundSamples& samples) {
  std::string out;
  auto put = [&out](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  const uint32_t data = static_cast<uint32_t>(samples.mono.size() * 2);
  out += "RIFF";
  // The RIFF size leaves out its own 8-byte start: 44 header bytes less 8 is 36, so 100 samples
  // give 36 + 200 = 236.
  put(36 + data, 4);
  out += "WAVEfmt ";
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(static_cast<uint32_t>(samples.rate), 4);
  put(static_cast<uint32_t>(samples.rate) * 2, 4);
  put(2, 2);
  put(16, 2);
  out += "data";
  put(data, 4);
  for (float x : samples.mono) {
    // Held to full scale before the cast, since a step past 32767 would not fit an int16_t. 0.5
    // becomes 16383.5 and rounds to 16384.
    const long step = std::lround(std::max(-1.0f, std::min(1.0f, x)) * 32767.0f);
    put(static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(step))), 2);
  }
  return out;
}

bool decodeMp3Samples(const std::string& bytes, SoundSamples& out, std::string& error) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { mpg123_init(); });
  int status = MPG123_OK;
  mpg123_handle* decoder = mpg123_new(nullptr, &status);
  if (!decoder) {
    error = std::string("cannot start the MP3 decoder: ") + mpg123_plain_strerror(status);
    return false;
  }
  // Frees the decoder on every return below, the failures included.
  struct Closer {
    mpg123_handle* h;
    ~Closer() {
      mpg123_close(h);
      mpg123_delete(h);
    }
  } closer{decoder};
  // Floats, so that what an encoder put above full scale is measured, not clipped.
  mpg123_param(decoder, MPG123_FLAGS, MPG123_QUIET, 0);
  // Clears the default formats so that the loop can allow float output alone; the cast to float in
  // the read loop relies on it.
  mpg123_format_none(decoder);
  for (const long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L}) {
    mpg123_format(decoder, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  }
  if (mpg123_open_feed(decoder) != MPG123_OK ||
      mpg123_feed(decoder, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) !=
          MPG123_OK) {
    error = std::string("the MP3 decoder refused the file: ") + mpg123_strerror(decoder);
    return false;
  }
  out.rate = 0;
  out.mono.clear();
  int channels = 1;
  std::vector<unsigned char> buffer(1 << 16);
  for (;;) {
    size_t done = 0;
    status = mpg123_read(decoder, buffer.data(), buffer.size(), &done);
    // The new channel count must be in place before appendMono splits the buffer into frames.
    if (status == MPG123_NEW_FORMAT) {
      long rate = 0;
      int encoding = 0;
      mpg123_getformat(decoder, &rate, &channels, &encoding);
      out.rate = static_cast<int>(rate);
    }
    appendMono(reinterpret_cast<const float*>(buffer.data()), done / sizeof(float), channels,
               out.mono);
    // The whole file was fed before the loop, so a decoder asking for more has reached the end.
    if (status == MPG123_NEED_MORE || status == MPG123_DONE) break;
    if (status != MPG123_OK && status != MPG123_NEW_FORMAT) {
      error = std::string("cannot decode the MP3: ") + mpg123_strerror(decoder);
      return false;
    }
  }
  if (out.rate <= 0) {
    error = "the MP3 holds no audio";
    return false;
  }
  return true;
}

}  // namespace content
