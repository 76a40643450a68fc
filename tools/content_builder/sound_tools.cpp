#include "sound_tools.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "file_bytes.h"
#include "loudness.h"
#include "mp3.h"
#include "peak_limiter.h"
#include "sound_levels.h"
#include "sound_recipes.h"
#include "sound_samples.h"
#include "tool_runner.h"

namespace content {
namespace {

using namespace recipes;

// How long one tool may take on a sound: a long tune takes a few seconds per step.
std::chrono::milliseconds toolTimeout(double seconds) {
  return std::chrono::milliseconds(20000 + static_cast<long long>(std::ceil(seconds * 200)));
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

  // Says `text` in the voice of `who` (voiceNames()): festival's voice reads the text from a
  // file (so it is never read as an option, nor as festival's own language), with the words
  // of voiceLexicon() said as it gives them; then sox makes the speaker of it.
  bool speak(const std::string& text, const std::string& who, const std::string& wav,
             std::string& error) const {
    const std::string lines = dir_.file("said.txt"), said = dir_.file("said.wav");
    const std::string script = festivalScript(lines, said), scriptFile = dir_.file("say.scm");
    if (script.empty()) {
      error = "the temporary folder " + dir_.path() + " has a name festival cannot be given";
      return false;
    }
    return writeFileAtomically(lines, text.data(), text.size(), error) &&
           writeFileAtomically(scriptFile, script.data(), script.size(), error) &&
           run({tools_.festival, "--heap", kFestivalHeap, "-b", scriptFile}, error) &&
           convert(said, wav, voiceEffects(who), error);
  }

  bool encode(const std::string& wav, const std::string& mp3, std::string& error) const {
    return run({tools_.lame, "--quiet", "-b", "64", "-m", "m", wav, mp3}, error);
  }

 private:
  const SoundTools& tools_;
  const PrivateDir& dir_;
  std::chrono::milliseconds timeout_;
};

// Writes to `out` the sound in `wav` brought to its loudness target moved by `offset` dB, its
// peaks held under kTruePeakAim by the limiter. Levelled twice: the limiter takes a little off
// what the first gain gave.
bool bringToLevel(const SoundEntry& sound, const std::string& wav, double offset,
                  const std::string& out, std::string& error) {
  std::string bytes;
  SoundSamples samples;
  if (!readWhole(wav, bytes) || !readWavSamples(bytes, samples, error)) {
    error = "sox wrote no sound to measure" + (error.empty() ? "" : ": " + error);
    return false;
  }
  auto measure = [](const SoundSamples& s) {
    return integratedLoudness(s.mono.data(), s.mono.size(), s.rate);
  };
  const double was = measure(samples);
  if (was <= kSilence) {
    error = "the sound is silent";
    return false;
  }
  // Samples stay a little further under the aim than the true peak must: the peaks between
  // them are up to about half a decibel higher.
  const double ceiling = std::pow(10.0, (kTruePeakAim - 0.5) / 20);
  const double target = loudnessTarget(sound) + offset;
  double gainDb = target - was;
  SoundSamples levelled;
  for (int pass = 0; pass < 2; ++pass) {
    levelled = samples;
    amplifyUnder(levelled.mono, levelled.rate, std::pow(10.0, gainDb / 20), ceiling);
    gainDb += target - measure(levelled);
  }
  const std::string made = wavBytes(levelled);
  return writeFileAtomically(out, made.data(), made.size(), error);
}

// Reads the MP3 lame wrote for `sound`: well formed, of the sound's length, and decoded to be
// measured.
bool readEncoded(const SoundEntry& sound, const std::string& mp3, std::string& bytes,
                 Loudness& level, std::string& error) {
  Mp3Info info;
  std::string problem;
  if (!readWhole(mp3, bytes)) {
    error = "lame wrote no file";
    return false;
  }
  if (!readMp3Frames(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), info, problem)) {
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
  SoundSamples decoded;
  if (!decodeMp3Samples(bytes, decoded, problem)) {
    error = "lame wrote an MP3 that does not decode: " + problem;
    return false;
  }
  level = measureLoudness(decoded.mono.data(), decoded.mono.size(), decoded.rate);
  return true;
}

}  // namespace

bool renderToolSound(const SoundTools& tools, const SoundEntry& sound, const std::string& path,
                     std::string& error) {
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
  if (!made) return false;
  // The encoder changes the loudness a little (by up to a decibel, for a bright line): when it
  // moved it far from the target, the sound is levelled again to make up for it.
  const std::string levelled = dir.file("levelled.wav");
  std::string bytes;
  Loudness level;
  for (double offset = 0, round = 0;; ++round) {
    if (!bringToLevel(sound, wav, offset, levelled, error) || !r.encode(levelled, mp3, error) ||
        !readEncoded(sound, mp3, bytes, level, error)) {
      return false;
    }
    const double off = loudnessTarget(sound) - level.integrated;
    if (round == 1 || std::fabs(off) < 0.3) break;
    offset += off;
  }
  const std::string problem = loudnessProblem(sound.kind, level);
  if (!problem.empty()) {
    error = "encoded at " + problem;
    return false;
  }
  return writeFileAtomically(path, bytes.data(), bytes.size(), error);
}

SoundRendering chooseSoundRendering(const char* searchPath, const char* silentFlag) {
  SoundRendering out;
  if (silentFlag && *silentFlag && std::string(silentFlag) != "0") {
    out.note = std::string("content build: ") + kSilentSoundsVariable +
               " is set: every sound is rendered as silence";
    return out;
  }
  SoundTools tools{findExecutable("festival", searchPath), findExecutable("sox", searchPath),
                   findExecutable("lame", searchPath)};
  std::string missing;
  auto check = [&missing](const std::string& where, const char* name) {
    if (where.empty()) missing += std::string(missing.empty() ? "" : ", ") + name;
  };
  check(tools.festival, "festival");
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
  // Names everything that changes how a sound comes out, so that a change makes them all again.
  out.style = std::string("festival ") + kFestivalVoice + ", sox, lame, at the kinds' loudness";
  return out;
}

}  // namespace content
