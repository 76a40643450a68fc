/*
 * Keeps the loudness rules as an allowed range and a single target per kind, each target lying
 * inside its range so that a sound made on target can drift a little either way. loudnessProblem
 * holds a measurement against the range and the peak limit. The index functions are a pair:
 * writeSoundIndex turns sounds into lines, and parseSoundIndex turns such lines back into a map
 * from name to kind.
 */
#include "sound_levels.h"

#include <algorithm>
#include <cstdio>

namespace content {

LoudnessRange loudnessRange(SoundKind kind) {
  switch (kind) {
    case SoundKind::Voice:
      return {-19, -17};
    case SoundKind::Effect:
      return {-30, -20};
    case SoundKind::Music:
      return {-35, -31};
  }
  // Reached only by a value outside the three kinds; it spans from the music's low end to the
  // voices' high end.
  return {-35, -17};
}

double loudnessTarget(const SoundEntry& sound) {
  switch (sound.kind) {
    case SoundKind::Voice:
      return -18;
    case SoundKind::Music:
      return -33;
    case SoundKind::Effect:
      return sound.effect == "cry" || sound.effect == "click" ? -27 : -24;
  }
  return -24;
}

std::string loudnessProblem(SoundKind kind, const Loudness& loudness) {
  const LoudnessRange range = loudnessRange(kind);
  char text[160];
  // The peak is checked first, so a sound that breaks both rules is reported for its peak alone.
  if (loudness.truePeak > kTruePeakLimit) {
    std::snprintf(text, sizeof text, "true peak %.1f dBTP, over %.1f", loudness.truePeak,
                  kTruePeakLimit);
    return text;
  }
  if (loudness.integrated < range.low || loudness.integrated > range.high) {
    const char* what = kind == SoundKind::Voice    ? "a voice line"
                       : kind == SoundKind::Effect ? "an effect"
                                                   : "the music";
    std::snprintf(text, sizeof text, "%.1f LUFS, %s than %s may be (%.0f to %.0f LUFS)",
                  loudness.integrated, loudness.integrated < range.low ? "quieter" : "louder", what,
                  range.low, range.high);
    return text;
  }
  return "";
}

std::string writeSoundIndex(const std::vector<const SoundEntry*>& sounds) {
  std::vector<std::string> lines;
  for (const SoundEntry* sound : sounds) {
    lines.push_back(std::string(soundKindName(sound->kind)) + " " + sound->name + "\n");
  }
  // Orders by name, not kind: the compared part starts at the space, so "voice apple" comes before
  // "effect pop".
  std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return a.substr(a.find(' ')) < b.substr(b.find(' '));
  });
  std::string out;
  for (const std::string& line : lines) out += line;
  return out;
}

bool parseSoundIndex(const std::string& text, std::map<std::string, SoundKind>& out,
                     std::string& error) {
  int number = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    const size_t space = line.find(' ');
    bool known = false;
    if (space != std::string::npos && space + 1 < line.size()) {
      for (SoundKind kind : {SoundKind::Voice, SoundKind::Effect, SoundKind::Music}) {
        if (line.compare(0, space, soundKindName(kind)) == 0 &&
            std::string(soundKindName(kind)).size() == space) {
          // Only the first space splits, so a name may hold spaces. A repeated name keeps its last
          // kind, and entries read before a bad line stay in `out`.
          out[line.substr(space + 1)] = kind;
          known = true;
        }
      }
    }
    if (!known) {
      error = std::string(kSoundIndexName) + " line " + std::to_string(number) +
              ": not a kind and a name";
      return false;
    }
  }
  return true;
}

}  // namespace content
