#include "loudness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace content {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Loudness of a mean square of K-weighted samples.
double lufsOf(double meanSquare) {
  return meanSquare > 0 ? -0.691 + 10 * std::log10(meanSquare) : kSilence;
}

double dbOf(double amplitude) {
  return amplitude > 0 ? 20 * std::log10(amplitude) : kSilence;
}

struct Biquad {
  const double* c;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double operator()(double x) {
    const double y = c[0] * x + c[1] * x1 + c[2] * x2 - c[3] * y1 - c[4] * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// The largest magnitude of the signal between samples, by 4x oversampling through a
// windowed-sinc interpolator of 16 taps a phase (the standard's own filter has 12).
double truePeakOf(const float* samples, size_t count) {
  constexpr int kPhases = 4, kTaps = 16;
  static const std::vector<double> kernel = [] {
    std::vector<double> k(size_t{kPhases} * kTaps);
    for (int phase = 0; phase < kPhases; ++phase) {
      for (int tap = 0; tap < kTaps; ++tap) {
        // The distance, in input samples, from the point interpolated to this tap's sample.
        const double t = (tap - kTaps / 2.0 + 1) - static_cast<double>(phase) / kPhases;
        const double sinc = t == 0 ? 1 : std::sin(kPi * t) / (kPi * t);
        const double w = 0.5 + 0.5 * std::cos(kPi * t / (kTaps / 2.0));  // Hann over the taps
        k[phase * kTaps + tap] = sinc * w;
      }
    }
    return k;
  }();
  double peak = 0;
  for (size_t i = 0; i < count; ++i) {
    peak = std::max(peak, std::fabs(static_cast<double>(samples[i])));
    for (int phase = 1; phase < kPhases; ++phase) {
      double sum = 0;
      for (int tap = 0; tap < kTaps; ++tap) {
        const long long at = static_cast<long long>(i) + tap - kTaps / 2 + 1;
        if (at >= 0 && at < static_cast<long long>(count)) {
          sum += kernel[phase * kTaps + tap] * samples[at];
        }
      }
      peak = std::max(peak, std::fabs(sum));
    }
  }
  return peak;
}

}  // namespace

KWeighting kWeighting(int rate) {
  KWeighting out{};
  // The shelf: +4 dB above about 1.7 kHz, the head's effect on what reaches the ear.
  {
    const double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(kPi * f0 / rate);
    const double vh = std::pow(10.0, gain / 20), vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1 + k / q + k * k;
    out.shelf[0] = (vh + vb * k / q + k * k) / a0;
    out.shelf[1] = 2 * (k * k - vh) / a0;
    out.shelf[2] = (vh - vb * k / q + k * k) / a0;
    out.shelf[3] = 2 * (k * k - 1) / a0;
    out.shelf[4] = (1 - k / q + k * k) / a0;
  }
  // The high pass (the "RLB" weighting): nothing below about 40 Hz counts.
  {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(kPi * f0 / rate);
    const double a0 = 1 + k / q + k * k;
    out.highPass[0] = 1;
    out.highPass[1] = -2;
    out.highPass[2] = 1;
    out.highPass[3] = 2 * (k * k - 1) / a0;
    out.highPass[4] = (1 - k / q + k * k) / a0;
  }
  return out;
}

Loudness measureLoudness(const float* samples, size_t count, int rate) {
  Loudness out;
  double peak = 0;
  for (size_t i = 0; i < count; ++i) peak = std::max(peak, std::fabs(double(samples[i])));
  out.samplePeak = dbOf(peak);
  out.truePeak = dbOf(std::max(peak, truePeakOf(samples, count)));
  out.integrated = integratedLoudness(samples, count, rate);
  return out;
}

double integratedLoudness(const float* samples, size_t count, int rate) {
  // The weighted energy of every 100 ms step; a block is four steps.
  const KWeighting k = kWeighting(rate);
  Biquad shelf{k.shelf}, highPass{k.highPass};
  const size_t step = static_cast<size_t>(std::max(1, rate / 10));
  std::vector<double> steps;
  double energy = 0;
  for (size_t i = 0; i < count; ++i) {
    const double y = highPass(shelf(samples[i]));
    energy += y * y;
    if ((i + 1) % step == 0) {
      steps.push_back(energy);
      energy = 0;
    }
  }
  std::vector<double> blocks;  // mean squares
  if (steps.size() < 4) {
    double all = energy;
    for (double e : steps) all += e;
    if (count > 0) blocks.push_back(all / count);
  } else {
    for (size_t j = 0; j + 4 <= steps.size(); ++j) {
      blocks.push_back((steps[j] + steps[j + 1] + steps[j + 2] + steps[j + 3]) / (4.0 * step));
    }
  }
  // Gates: absolute at -70 LUFS, then relative, 10 LU under what the absolute gate kept.
  auto meanAbove = [&blocks](double gate) {
    double sum = 0;
    size_t n = 0;
    for (double z : blocks) {
      if (lufsOf(z) > gate) {
        sum += z;
        ++n;
      }
    }
    return n ? sum / n : 0.0;
  };
  const double absolute = meanAbove(-70);
  return absolute > 0 ? lufsOf(meanAbove(std::max(-70.0, lufsOf(absolute) - 10))) : kSilence;
}

std::string describe(const Loudness& loudness) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f LUFS, peak %.1f dBTP", loudness.integrated,
                loudness.truePeak);
  return text;
}

}  // namespace content
