// How loud each kind of sound of the pack is: the builder makes every sound at its kind's
// integrated loudness (loudness.h), and the checker refuses one outside its kind's range. The
// voices are the loudest, at one level; the effects sit under them; the music is at least 12 LU
// under the quietest voice, so that a line is always heard over it. Nothing may come near
// clipping. The pack's sound index tells the checker each sound's kind.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "loudness.h"
#include "pack_sources.h"

namespace content {

struct LoudnessRange {
  double low, high;  // LUFS, both allowed
};

// The range of each kind: voices -19 … -17 LUFS, effects -30 … -20, music -35 … -31.
LoudnessRange loudnessRange(SoundKind kind);
// What the builder aims at: voices -18 LUFS, music -33; effects -24, but the cry and the click
// -27 (the cry is played as every baby is brought in, and a wail is loud at any level; the
// click is the sound of almost every tap).
double loudnessTarget(const SoundEntry& sound);

// The true peak no sound may reach, in dBTP, and the one the builder stays under (the encoder
// moves peaks a little).
constexpr double kTruePeakLimit = -1.0;
constexpr double kTruePeakAim = -1.5;

// "" when `loudness` fits `kind`; else why not ("-14.2 LUFS, louder than the music may be (-35
// to -31 LUFS)"; "true peak -0.3 dBTP, over -1.0").
std::string loudnessProblem(SoundKind kind, const Loudness& loudness);

// The pack's sound index, ASSET_DIR/sounds.index: a line per sound the lists made, its kind
// ("voice", "effect" or "music"), a space, its name.
constexpr const char* kSoundIndexName = "sounds.index";
std::string writeSoundIndex(const std::vector<const SoundEntry*>& sounds);
// The kinds of the sounds an index lists, by name; false with the reason in `error` when a line
// does not read.
bool parseSoundIndex(const std::string& text, std::map<std::string, SoundKind>& out,
                     std::string& error);

}  // namespace content
