// Real sounds for the content pack, rendered with command-line tools: voice lines spoken by
// espeak-ng, effects and music synthesised by sox, everything encoded to MP3 by lame. Each sound
// is made in a private temporary folder of its own (so sounds render in parallel) and checked
// with readMp3Frames before it is written, atomically, to its place.
//
// When a tool is missing the build falls back to renderSilentSound, and says so.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "mp3.h"
#include "pack_builder.h"
#include "pack_sources.h"
#include "tool_runner.h"

namespace content {

// Where the tools are: absolute paths, found once when the build starts.
struct SoundTools {
  std::string espeak, sox, lame;
};

// How a build renders its sounds.
struct SoundRendering {
  SoundRenderer render = renderSilentSound;
  std::string style = kSilentSoundStyle;  // for BuildOptions::soundStyle
  std::string note;  // one line for the build log when the sounds will be silent, else empty
};

// The environment variable that makes every sound silent when set to anything but "" or "0".
constexpr const char* kSilentSoundsVariable = "NURSERY_SILENT_SOUNDS";

namespace sound_detail {

constexpr int kRate = 44100;
constexpr const char* kRateText = "44100";
// How long one tool may take on a sound: a long tune takes a few seconds per step.
inline std::chrono::milliseconds toolTimeout(double seconds) {
  return std::chrono::milliseconds(20000 + static_cast<long long>(std::ceil(seconds * 200)));
}

inline long long samplesOf(double seconds) {
  return std::max(1LL, static_cast<long long>(std::llround(seconds * kRate)));
}
// A sox time in samples, which no locale and no rounding can change.
inline std::string at(long long samples) {
  return std::to_string(std::max(0LL, samples)) + "s";
}
inline std::string hz(double frequency) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", frequency);
  return text;
}
// Equal temperament, A4 = MIDI note 69 = 440 Hz.
inline double noteHz(int midi) {
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// (A falling sweep must be linear, "f1-f2": sox's exponential "f1/f2" only rises.)
// A sox synthesis: `channels` voices (mixed down to one by the effects), then the effects.
struct Synthesis {
  int channels = 1;
  std::vector<std::string> effects;
  // Effects for a second pass over the whole sound, when `effects` holds several chains (":")
  // and so cannot end with one level for all of them.
  std::vector<std::string> finish;

  Synthesis& add(std::initializer_list<std::string> words) {
    effects.insert(effects.end(), words);
    return *this;
  }
  // sox's fade of shape `type`: up from silence over `in` samples, cut at `stop`, down to
  // silence over the `out` samples before that. The fall is shortened so that the two never
  // overlap, which sox refuses.
  Synthesis& fade(const char* type, long long in, long long stop, long long out) {
    in = std::min(in, stop);
    return add({"fade", type, at(in), at(stop), at(std::min(out, stop - in))});
  }
};

// The sound of an effect recipe (effectRecipes()), exactly `seconds` long. Short recipes (pop,
// click) are followed by silence; the others fill the whole length. Peaks stay well below full
// scale: these play over the music and the voice lines.
inline Synthesis effectSynthesis(const std::string& recipe, double seconds) {
  const long long total = samplesOf(seconds);
  auto upTo = [total](double s) { return std::min(total, samplesOf(s)); };
  const long long fadeOut = std::min(total * 2 / 5, samplesOf(0.5));
  Synthesis s;
  if (recipe == "pop") {
    // A bubble: a quick rising sine blip with a fast decay.
    const long long a = upTo(0.1);
    s.channels = 2;
    s.add({"synth", at(a), "sine", "420/1250", "sine", "840/2500", "remix", "1v0.8,2v0.2"});
    s.fade("l", std::min(88LL, a / 4), a, a * 85 / 100);
    s.add({"pad", "0", at(total - a), "reverb", "15", "trim", "0", at(total), "gain", "-n", "-9"});
  } else if (recipe == "click") {
    // A soft wooden tick.
    const long long a = upTo(0.035);
    s.channels = 2;
    s.add({"synth", at(a), "sine", "2400-1400", "sine", "900-600", "remix", "1v0.7,2v0.3"});
    s.fade("l", std::min(44LL, a / 4), a, a * 9 / 10);
    s.add({"highpass", "300", "pad", "0", at(total - a), "reverb", "10", "trim", "0", at(total),
           "gain", "-n", "-12"});
  } else if (recipe == "chime") {
    // A bell arpeggio of C major (C6 E6 G6), plucked, with a little room.
    const long long step = upTo(std::min(0.08, seconds / 8));
    s.channels = 3;
    s.add({"synth", at(total), "pluck", hz(noteHz(84)), "pluck", hz(noteHz(88)), "pluck",
           hz(noteHz(91))});
    s.add({"gain", "-6", "delay", "0s", at(step), at(2 * step), "remix", "-", "reverb", "30"});
    s.fade("q", upTo(0.003), total, fadeOut).add({"gain", "-n", "-9"});
  } else if (recipe == "whoosh") {
    // Band-passed pink noise swelling up and away.
    s.add({"synth", at(total), "pinknoise", "band", "1000", "800", "reverb", "25"});
    s.fade("h", total * 45 / 100, total, total * 55 / 100).add({"gain", "-n", "-12"});
  } else if (recipe == "sparkle") {
    // A quick cascade of high pentatonic plucks (C7 E7 G7 A7 C8) in a bright room.
    const long long step = upTo(std::min(0.07, seconds / 8));
    s.channels = 5;
    s.add({"synth", at(total)});
    for (int midi : {96, 100, 103, 105, 108}) s.add({"pluck", hz(noteHz(midi))});
    s.add({"gain", "-9", "delay"});
    for (int i = 0; i < 5; ++i) s.add({at(i * step)});
    s.add({"remix", "-", "highpass", "1000", "reverb", "50"});
    s.fade("q", upTo(0.003), total, fadeOut).add({"gain", "-n", "-12"});
  } else if (recipe == "cry") {
    // A baby crying: "waaah" sobs, each a bright buzzy wail whose pitch falls and wobbles, shaped
    // by the mouth's "a" (a band around 1.1 kHz), each followed by a shaky breath in.
    const long long sob = std::max(1LL, std::min(total, samplesOf(0.75)));
    const long long breath = samplesOf(0.22);
    long long made = 0;
    for (int k = 0; made < total; ++k) {
      const long long n = std::min(sob, total - made);
      if (k > 0) s.add({":"});
      s.channels = 2;
      const double top = k % 2 == 0 ? 640 : 700;
      s.add({"synth", at(n), "sawtooth", hz(top) + "-" + hz(top * 0.72), "sine",
             hz(top * 2) + "-" + hz(top * 1.44), "remix", "1v0.8,2v0.2", "tremolo", "7", "35",
             "band", "1150", "900", "treble", "+4"});
      s.fade("t", std::min(n / 3, samplesOf(0.09)), n, std::min(n / 2, samplesOf(0.3)));
      made += n;
      if (made >= total) break;
      const long long b = std::min(breath, total - made);
      s.add({":", "synth", at(b), "pinknoise", "pinknoise", "remix", "1v0.5,2v0.5", "band", "2200",
             "1600", "tremolo", "14", "60", "gain", "-22"});
      s.fade("q", b / 2, b, b / 2);
      made += b;
    }
    s.finish = {"gain", "-n", "-10"};
  } else if (recipe == "laugh") {
    // A baby laughing: bursts of quick "ha" syllables, each a short voiced buzz with breath in it
    // and a fast fall, the pitch stepping down through the burst; a short gasp between bursts.
    const long long syllable = samplesOf(0.11), gap = samplesOf(0.07), gasp = samplesOf(0.25);
    long long made = 0;
    for (int k = 0; made < total; ++k) {
      const int inBurst = k % 6;
      const long long n = std::min(syllable, total - made);
      if (k > 0) s.add({":"});
      s.channels = 2;
      const double pitch = 560 - 28 * inBurst;
      s.add({"synth", at(n), "sawtooth", hz(pitch * 1.08) + "-" + hz(pitch), "whitenoise", "remix",
             "1v0.75,2v0.25", "band", "1000", "850"});
      s.fade("l", std::min(n / 4, samplesOf(0.012)), n, n * 3 / 4);
      made += n;
      if (made >= total) break;
      const long long rest = std::min(inBurst == 5 ? gasp : gap, total - made);
      s.add({":", "synth", at(rest), "pinknoise", "pinknoise", "remix", "1v0.5,2v0.5", "band",
             "1800", "1200", "gain", "-30"});
      made += rest;
    }
    s.finish = {"gain", "-n", "-11"};
  } else if (recipe == "pour" || recipe == "blend") {
    // Pouring: a low gurgle of brown noise bubbling 9 times a second; blending: a motor's buzz
    // at 110 Hz in a rattle of noise, whirring 12 times a second.
    s.channels = 2;
    if (recipe == "pour") {
      s.add({"synth", at(total), "brownnoise", "sine", "420", "remix", "1v0.8,2v0.2", "lowpass",
             "1400", "tremolo", "9", "70"});
    } else {
      s.add({"synth", at(total), "sawtooth", "110", "pinknoise", "remix", "1v0.6,2v0.4", "lowpass",
             "2500", "tremolo", "12", "40"});
    }
    s.fade("q", std::min(upTo(0.06), total / 4), total, fadeOut).add({"gain", "-n", "-12"});
  } else if (recipe == "munch" || recipe == "gulp") {
    // Eating: crunchy bites, short bursts of bright noise, three a second; drinking: gulps, low
    // falling blips, two and a half a second.
    const bool munch = recipe == "munch";
    const long long bite = samplesOf(munch ? 0.09 : 0.14);
    const long long every = samplesOf(munch ? 0.33 : 0.4);
    long long made = 0;
    for (int k = 0; made < total; ++k) {
      const long long n = std::min(bite, total - made);
      if (k > 0) s.add({":"});
      s.channels = 2;
      if (munch) {
        s.add({"synth", at(n), "whitenoise", "brownnoise", "remix", "1v0.6,2v0.4", "highpass",
               "900"});
      } else {
        s.add({"synth", at(n), "sine", "320-150", "brownnoise", "remix", "1v0.85,2v0.15"});
      }
      s.fade("l", std::min(n / 5, samplesOf(0.01)), n, n * 2 / 3);
      made += n;
      if (made >= total) break;
      const long long rest = std::min(every - bite, total - made);
      s.add({":", "synth", at(rest), "sine", "100", "gain", "-60"});
      made += rest;
    }
    s.finish = {"gain", "-n", "-11"};
  } else if (recipe == "rub") {
    // Scrubbing: soft brown noise through a cloth-like band, swelling back and forth.
    s.channels = 2;
    s.add({"synth", at(total), "brownnoise", "pinknoise", "remix", "1v0.7,2v0.3", "band", "700",
           "600", "tremolo", "5", "85"});
    s.fade("q", std::min(upTo(0.06), total / 4), total, fadeOut).add({"gain", "-n", "-14"});
  } else if (recipe == "splash") {
    // Running water: bright noise that patters, with a low rush under it.
    s.channels = 2;
    s.add({"synth", at(total), "whitenoise", "brownnoise", "remix", "1v0.6,2v0.4", "highpass",
           "300", "lowpass", "7000", "tremolo", "23", "30", "reverb", "30"});
    s.fade("q", std::min(upTo(0.08), total / 4), total, fadeOut).add({"gain", "-n", "-13"});
  } else {
    // "tone": a soft C5 with a quiet fifth above and a gentle wobble.
    s.channels = 2;
    s.add({"synth", at(total), "sine", hz(noteHz(72)), "sine", hz(noteHz(79)), "remix",
           "1v0.7,2v0.3", "tremolo", "5", "20"});
    s.fade("q", std::min(upTo(0.05), total / 4), total, fadeOut).add({"gain", "-n", "-16"});
  }
  return s;
}

// The background tune: a lullaby in C over C – Am – F – G, one bar each, eight eighth notes of
// 0.375 s to a bar, 12 s to a round: a plucked melody of longer and shorter notes over a plucked
// bass walking root – fifth – octave – fifth. The tempo is stretched to make a whole number of
// rounds (at least one, quicker when `seconds` is short), so the sound loops where the tune
// does. The two parts are made apart (one sox effects chain per note, the chains separated by
// ':' and played one after another) and mixed.
struct Tune {
  Synthesis melody, bass;
};
inline Tune musicSynthesis(double seconds) {
  struct Note {
    int midi, eighths;
  };
  static const Note kMelody[] = {
      {76, 2}, {79, 2}, {84, 3}, {79, 1},           // C:  E5 G5 C6 G5
      {81, 2}, {79, 1}, {76, 1}, {72, 4},           // Am: A5 G5 E5 C5
      {77, 2}, {81, 2}, {79, 1}, {77, 1}, {76, 2},  // F:  F5 A5 G5 F5 E5
      {74, 2}, {79, 2}, {77, 1}, {76, 1}, {74, 2},  // G:  D5 G5 F5 E5 D5
  };
  static const int kBass[] = {48, 55, 60, 55, 45, 52, 57, 52, 41, 48, 53, 48, 43, 50, 55, 50};
  constexpr int kEighths = 32;
  constexpr double kRoundSeconds = kEighths * 0.375;
  const long long total = samplesOf(seconds);
  const int rounds = std::max(1, static_cast<int>(std::lround(seconds / kRoundSeconds)));
  const long long unit = std::max(1LL, total / (static_cast<long long>(rounds) * kEighths));
  Tune tune{{2, {}, {}}, {2, {}, {}}};
  // Each part lasts exactly `total`: its last note takes up what the division leaves over.
  auto part = [&](Synthesis& s, const auto& notes, auto midiOf, auto eighthsOf, const char* mix) {
    long long made = 0;
    const size_t count = std::size(notes);
    const size_t all = count * static_cast<size_t>(rounds);
    for (size_t i = 0; i < all; ++i) {
      const auto& note = notes[i % count];
      const long long n = i + 1 < all ? unit * eighthsOf(note) : std::max(1LL, total - made);
      const double f = noteHz(midiOf(note));
      if (i > 0) s.add({":"});
      s.add({"synth", at(n), "pluck", hz(f), "sine", hz(f), "remix", mix});
      s.fade("q", 0, n, std::min(n / 4, samplesOf(0.05)));
      made += n;
    }
  };
  part(
      tune.melody, kMelody, [](const Note& n) { return n.midi; },
      [](const Note& n) { return static_cast<long long>(n.eighths); }, "1v0.8,2v0.12");
  part(
      tune.bass, kBass, [](int midi) { return midi; }, [](int) { return 2LL; }, "1v0.9,2v0.25");
  return tune;
}

inline bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// How each speaker sounds.
struct VoiceStyle {
  const char* variant;
  const char* speed;  // words a minute
  const char* pitch;  // espeak-ng's 0..99
  std::vector<std::string> sox;
};
inline const VoiceStyle& voiceStyle(const std::string& who) {
  // The mother: a warm woman's voice, calm and clear, a little room around it.
  static const VoiceStyle kMother{
      "en-gb+Annie", "140", "48", {"pitch", "-60", "bass", "+3", "treble", "-2", "reverb", "12"}};
  // A baby or toddler: high, quick and bright.
  static const VoiceStyle kBaby{"en-us+f5", "135", "90", {"pitch", "450", "tempo", "1.05"}};
  // A child: bright and lively, between the two.
  static const VoiceStyle kChild{"en-us+Belinda", "150", "70", {"pitch", "250"}};
  if (who == "baby") return kBaby;
  if (who == "child") return kChild;
  return kMother;
}

class Renderer {
 public:
  Renderer(const SoundTools& tools, const PrivateDir& dir, std::chrono::milliseconds timeout)
      : tools_(tools), dir_(dir), timeout_(timeout) {}

  bool run(std::vector<std::string> argv, std::string& error) const {
    return runTool(argv, dir_.file("tool.log"), timeout_, error);
  }

  // sox ("-R": the same noise and dither on every run, so a pack builds the same every time)
  // from nothing to `wav`: mono, 16 bits, kRate.
  bool synthesise(const Synthesis& synthesis, const std::string& wav, std::string& error) const {
    const std::string channels = std::to_string(synthesis.channels);
    std::vector<std::string> argv = {tools_.sox, "-R", "-V1", "-r", kRateText, "-c", channels};
    argv.insert(argv.end(), {"-n", "-c", "1", "-b", "16", wav});
    argv.insert(argv.end(), synthesis.effects.begin(), synthesis.effects.end());
    return run(std::move(argv), error);
  }

  // sox from `in` to `out` (mono, 16 bits, kRate) through `effects`.
  bool convert(const std::string& in, const std::string& out,
               std::initializer_list<const char*> effects, std::string& error) const {
    std::vector<std::string> argv = {tools_.sox, "-R", "-V1", in, "-r", kRateText};
    argv.insert(argv.end(), {"-c", "1", "-b", "16", out});
    argv.insert(argv.end(), effects.begin(), effects.end());
    return run(std::move(argv), error);
  }

  bool convert(const std::string& in, const std::string& out,
               const std::vector<std::string>& effects, std::string& error) const {
    std::vector<std::string> argv = {tools_.sox, "-R", "-V1", in, "-r", kRateText};
    argv.insert(argv.end(), {"-c", "1", "-b", "16", out});
    argv.insert(argv.end(), effects.begin(), effects.end());
    return run(std::move(argv), error);
  }

  // Two sounds of one length played together.
  bool mix(const std::string& a, const std::string& b, const std::string& out,
           std::string& error) const {
    return run({tools_.sox, "-R", "-V1", "-m", a, b, "-c", "1", "-b", "16", out}, error);
  }

  // Says `text` in the voice of `who` (voiceNames()): espeak-ng's variant, speed and pitch,
  // then sox's pitch shift and tone. "-b 1": the text is UTF-8; "--": the text is never read as
  // an option, whatever it starts with.
  bool speak(const std::string& text, const std::string& who, const std::string& wav,
             std::string& error) const {
    const VoiceStyle& v = voiceStyle(who);
    const std::string said = dir_.file("said.wav");
    std::vector<std::string> shape = v.sox;
    shape.insert(shape.end(), {"gain", "-n", "-4"});
    return run({tools_.espeak, "-v", v.variant, "-s", v.speed, "-p", v.pitch, "-b", "1", "-w", said,
                "--", text},
               error) &&
           convert(said, wav, shape, error);
  }

  bool encode(const std::string& wav, const std::string& mp3, std::string& error) const {
    return run({tools_.lame, "--quiet", "-b", "64", "-m", "m", wav, mp3}, error);
  }

 private:
  const SoundTools& tools_;
  const PrivateDir& dir_;
  std::chrono::milliseconds timeout_;
};

}  // namespace sound_detail

// Renders `sound` with the tools and writes it to `path` as renderSilentSound does. Effects and
// music last the sound's `seconds` (plus the encoder's delay and padding); a voice line lasts as
// long as it takes to say.
inline bool renderToolSound(const SoundTools& tools, const SoundEntry& sound,
                            const std::string& path, std::string& error) {
  using namespace sound_detail;
  const PrivateDir dir("nursery-sound");
  if (!dir.ok()) {
    error = "cannot make a temporary folder for rendering";
    return false;
  }
  const Renderer r(tools, dir, toolTimeout(sound.seconds));
  const std::string wav = dir.file("sound.wav"), mp3 = dir.file("sound.mp3");
  bool made = false;
  switch (sound.kind) {
    case SoundKind::Voice:
      made = r.speak(sound.text, sound.voice, wav, error);
      break;
    case SoundKind::Effect: {
      const Synthesis effect = effectSynthesis(sound.effect, sound.seconds);
      const std::string raw = dir.file("raw.wav");
      made = effect.finish.empty()
                 ? r.synthesise(effect, wav, error)
                 : r.synthesise(effect, raw, error) && r.convert(raw, wav, effect.finish, error);
      break;
    }
    case SoundKind::Music: {
      const Tune tune = musicSynthesis(sound.seconds);
      const std::string melody = dir.file("melody.wav"), bass = dir.file("bass.wav");
      const std::string both = dir.file("tune.wav");
      made = r.synthesise(tune.melody, melody, error) && r.synthesise(tune.bass, bass, error) &&
             r.mix(melody, bass, both, error) &&
             r.convert(both, wav, {"reverb", "20", "gain", "-n", "-12"}, error);
      break;
    }
  }
  if (!made || !r.encode(wav, mp3, error)) return false;

  std::vector<uint8_t> bytes;
  Mp3Info info;
  std::string problem;
  if (!readFile(mp3, bytes)) {
    error = "lame wrote no file";
    return false;
  }
  if (!readMp3Frames(bytes, info, problem)) {
    error = "lame wrote a broken MP3: " + problem;
    return false;
  }
  // An encoded file is longer by the encoder's delay and padding: up to three frames, 78 ms.
  const bool sized = sound.kind == SoundKind::Voice ? info.seconds > 0.1
                                                    : info.seconds >= sound.seconds - 0.01 &&
                                                          info.seconds < sound.seconds + 0.1;
  if (info.sampleRate != kRate || !sized) {
    char what[96];
    std::snprintf(what, sizeof what, "the MP3 is %.3f s at %d Hz, not the sound asked for",
                  info.seconds, info.sampleRate);
    error = what;
    return false;
  }
  return writeFileAtomically(path, bytes.data(), bytes.size(), error);
}

// How to render sounds: with the tools on `searchPath` (PATH's syntax) when all three are there
// and `silentFlag` (the value of kSilentSoundsVariable, or null) is unset, "" or "0"; silent
// otherwise, with a note saying why.
inline SoundRendering chooseSoundRendering(const char* searchPath, const char* silentFlag) {
  SoundRendering out;
  if (silentFlag && *silentFlag && std::string(silentFlag) != "0") {
    out.note = std::string("content build: ") + kSilentSoundsVariable +
               " is set: every sound is rendered as silence";
    return out;
  }
  SoundTools tools{findExecutable("espeak-ng", searchPath), findExecutable("sox", searchPath),
                   findExecutable("lame", searchPath)};
  std::string missing;
  auto check = [&missing](const std::string& where, const char* name) {
    if (where.empty()) missing += std::string(missing.empty() ? "" : ", ") + name;
  };
  check(tools.espeak, "espeak-ng");
  check(tools.sox, "sox");
  check(tools.lame, "lame");
  if (!missing.empty()) {
    out.note =
        "content build: " + missing +
        " not found on PATH: every sound is rendered as silence, so the game will run silent";
    return out;
  }
  out.render = [tools](const SoundEntry& sound, const std::string& path, std::string& error) {
    return renderToolSound(tools, sound, path, error);
  };
  out.style = "espeak-ng, sox, lame";
  return out;
}

}  // namespace content
