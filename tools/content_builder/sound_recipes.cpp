#include "sound_recipes.h"

#include <cstdio>
#include <iterator>

namespace content {
namespace recipes {

std::string hz(double frequency) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", frequency);
  return text;
}

Synthesis effectSynthesis(const std::string& recipe, double seconds) {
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
    // A baby crying: "waaah" sobs, each a buzzy wail whose pitch falls and wobbles, shaped by the
    // mouth's "a" (a band around 1.1 kHz) and softened (next to nothing above 7 kHz, where a wail
    // is shrill), each followed by a shaky breath in.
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
             "band", "1150", "900", "lowpass", "3500"});
      s.fade("t", std::min(n / 3, samplesOf(0.09)), n, std::min(n / 2, samplesOf(0.3)));
      made += n;
      if (made >= total) break;
      const long long b = std::min(breath, total - made);
      s.add({":", "synth", at(b), "pinknoise", "pinknoise", "remix", "1v0.5,2v0.5", "band", "2200",
             "1600", "tremolo", "14", "60", "gain", "-22"});
      s.fade("q", b / 2, b, b / 2);
      made += b;
    }
    s.finish = {"sinc", "-7000", "gain", "-n", "-10"};
  } else if (recipe == "laugh") {
    // A baby laughing: bursts of quick "ha" syllables, each a short voiced buzz with breath in it
    // and a fast fall, the pitch stepping down through the burst; a short gasp between bursts.
    // Soft, as the cry is.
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
    s.finish = {"sinc", "-7000", "gain", "-n", "-11"};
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

Tune musicSynthesis(double seconds) {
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

const std::vector<std::string>& voiceEffects(const std::string& who) {
  // The mother: the voice as it is, warmed a little, with a small room around it.
  static const std::vector<std::string> kMother{"highpass", "70", "bass",   "+2",
                                                "treble",   "-1", "reverb", "10"};
  // A child: three semitones higher and a little quicker.
  static const std::vector<std::string> kChild{"pitch", "300", "tempo", "1.05", "sinc", "-9000"};
  // The baby: five semitones higher, a little slower, and soft: low-passed at 7 kHz.
  static const std::vector<std::string> kBaby{"pitch", "500",   "tempo",  "0.95",
                                              "sinc",  "-7000", "treble", "-3"};
  if (who == "baby") return kBaby;
  if (who == "child") return kChild;
  return kMother;
}

const std::vector<std::string>& voiceLexicon() {
  struct Word {
    const char* word;
    const char* syllables;  // (phones) stress, as festival writes them
  };
  static const Word kWords[] = {
      {"mmm", "((m m m m) 1)"},  // a hum of delight, not "em em em"
      {"marvellous", "((m aa r) 1) ((v ax) 0) ((l ax s) 0)"},
  };
  static const std::vector<std::string> entries = [] {
    std::vector<std::string> out;
    for (const Word& w : kWords) {
      out.push_back(std::string("(lex.add.entry '(\"") + w.word + "\" nil (" + w.syllables + ")))");
    }
    return out;
  }();
  return entries;
}

std::string festivalScript(const std::string& textFile, const std::string& wavFile) {
  for (const std::string* path : {&textFile, &wavFile}) {
    if (path->find_first_of("\"\\") != std::string::npos) return "";
  }
  std::string out = std::string("(voice_") + kFestivalVoice + ")\n";
  for (const std::string& entry : voiceLexicon()) out += entry + "\n";
  // Each sentence is an utterance of its own; their waves are joined, as text2wave joins them.
  out +=
      "(gc-status nil)\n"
      "(set! said nil)\n"
      "(set! tts_hooks (list utt.synth (lambda (utt) (set! said (if said (wave.append said "
      "(utt.wave utt)) (utt.wave utt))))))\n"
      "(tts_file \"" +
      textFile + "\" nil)\n(wave.save said \"" + wavFile + "\" 'riff)\n";
  return out;
}

}  // namespace recipes
}  // namespace content
