#include "sound_tools.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "file_bytes.h"
#include "mp3.h"
#include "sound_recipes.h"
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

}  // namespace

bool renderToolSound(const SoundTools& tools, const SoundEntry& sound,
                            const std::string& path, std::string& error) {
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

  std::string bytes;
  Mp3Info info;
  std::string problem;
  if (!readWhole(mp3, bytes)) {
    error = "lame wrote no file";
    return false;
  }
  if (!readMp3Frames(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), info,
                     problem)) {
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

SoundRendering chooseSoundRendering(const char* searchPath, const char* silentFlag) {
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
