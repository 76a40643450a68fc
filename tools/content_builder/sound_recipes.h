// The recipes of the pack's synthesised sounds, as sox command lines: each effect recipe
// (effectRecipes()) and the background tune, as a Synthesis of sox effects, and how each speaker
// of the voice lines sounds. Nothing here runs a program (sound_tools.h does).
#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace content {
namespace recipes {

constexpr int kRate = 44100;  // every sound's sample rate, in Hz
constexpr const char* kRateText = "44100";

// `seconds` in samples at kRate, at least one.
inline long long samplesOf(double seconds) {
  return std::max(1LL, static_cast<long long>(std::llround(seconds * kRate)));
}
// A sox time in samples, which no locale and no rounding can change.
inline std::string at(long long samples) {
  return std::to_string(std::max(0LL, samples)) + "s";
}
// A frequency for sox, in Hz with two decimals.
std::string hz(double frequency);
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
Synthesis effectSynthesis(const std::string& recipe, double seconds);

// The background tune: a lullaby in C over C – Am – F – G, one bar each, eight eighth notes of
// 0.375 s to a bar, 12 s to a round: a plucked melody of longer and shorter notes over a plucked
// bass walking root – fifth – octave – fifth. The tempo is stretched to make a whole number of
// rounds (at least one, quicker when `seconds` is short), so the sound loops where the tune
// does. The two parts are made apart (one sox effects chain per note, the chains separated by
// ':' and played one after another) and mixed.
struct Tune {
  Synthesis melody, bass;
};
Tune musicSynthesis(double seconds);

// Every voice line is spoken by festival's HTS voice of an American woman; the mother is that
// voice, and a child or the baby is it made higher and slower or quicker by sox.
constexpr const char* kFestivalVoice = "cmu_us_slt_arctic_hts";

// The sox effects that make the festival voice into `who` (voiceNames()); the mother's for any
// other name. The baby's voice has next to nothing above 7 kHz, where a raised voice turns shrill.
const std::vector<std::string>& voiceEffects(const std::string& who);

// Words the voice's dictionary gets wrong, in its own phones: a word of consonants alone ("Mmm")
// would be spelt out letter by letter, and a British spelling takes the wrong stress
// ("marvellous"). Each is a festival lexicon entry, ready to evaluate.
const std::vector<std::string>& voiceLexicon();

// The festival program (run as "festival --heap N -b SCRIPT") that says the text of the file
// `textFile` in kFestivalVoice, with voiceLexicon(), into the WAV file `wavFile`: what festival's
// text2wave does, in a process that starts in a tenth of the time (text2wave takes festival's
// default heap, which costs more to set up than a line takes to say). The text is read as text,
// never as the program's own language. "" when a path holds a character that a festival string
// cannot (a quote or a backslash).
std::string festivalScript(const std::string& textFile, const std::string& wavFile);
// The heap it needs, in cells: enough for the longest line, with room to spare.
constexpr const char* kFestivalHeap = "1000000";

}  // namespace recipes
}  // namespace content
