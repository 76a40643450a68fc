// The loudness of a sound as ITU-R BS.1770-4 and EBU R128 measure it: integrated loudness
// (K-weighted, gated) in LUFS, and the sample and true (4x oversampled) peaks in dBFS. Mono
// samples only, which is what the pack holds: one channel of weight 1.
#pragma once

#include <cstddef>
#include <string>

namespace content {

struct Loudness {
  // Integrated loudness in LUFS; kSilence when every block lies under the absolute gate.
  double integrated = 0;
  double samplePeak = 0;  // the loudest sample, dBFS (kSilence for digital silence)
  double truePeak = 0;    // the loudest point between samples too, dBTP (>= samplePeak)
};

// What a silent sound measures: far under anything audible.
constexpr double kSilence = -200;

// Measures `count` samples (full scale = 1.0) at `rate` Hz. The gating blocks are 400 ms long,
// every 100 ms; a sound shorter than one block is measured as one block of its own length, so a
// 0.2 s click has a loudness (the standard gives it none).
Loudness measureLoudness(const float* samples, size_t count, int rate);
// Loudness::integrated alone, without the peaks (which take most of the time).
double integratedLoudness(const float* samples, size_t count, int rate);

// The K-weighting of `rate` Hz, as two biquads (b0 b1 b2 a1 a2, a0 = 1): the head's high shelf,
// then the high pass. At 48 kHz these are the coefficients the standard gives.
struct KWeighting {
  double shelf[5];
  double highPass[5];
};
KWeighting kWeighting(int rate);

// "-23.0 LUFS, peak -4.1 dBTP" (integrated and true peak, a decimal each).
std::string describe(const Loudness& loudness);

}  // namespace content
