/*
 * Maps progress, clamped to 0..1, to eased progress with one formula per curve. Results start at 0
 * and end at 1, but the Back curves leave that range on the way.
 */
#include "stage/ease.h"

#include <algorithm>
#include <cmath>

namespace stage {
namespace {

constexpr double kBackOvershoot = 1.70158;

// Four parabolas that meet at 1. Since 2.75 squared is 7.5625, the first reaches 1 at t = 1/2.75;
// the later ones dip to 0.75, 0.9375 and 0.984375.
double bounceOut(double t) {
  if (t < 1.0 / 2.75) return 7.5625 * t * t;
  if (t < 2.0 / 2.75) {
    t -= 1.5 / 2.75;
    return 7.5625 * t * t + 0.75;
  }
  if (t < 2.5 / 2.75) {
    t -= 2.25 / 2.75;
    return 7.5625 * t * t + 0.9375;
  }
  t -= 2.625 / 2.75;
  return 7.5625 * t * t + 0.984375;
}

}  // namespace

double easeValue(Ease curve, double t) {
  t = std::clamp(t, 0.0, 1.0);
  switch (curve) {
    case Ease::Linear:
      return t;
    case Ease::BackIn:
      // Dips below 0 first: t = 0.5 gives about -0.088.
      return t * t * ((kBackOvershoot + 1.0) * t - kBackOvershoot);
    case Ease::BackOut: {
      const double u = t - 1.0;
      return u * u * ((kBackOvershoot + 1.0) * u + kBackOvershoot) + 1.0;
    }
    case Ease::BounceOut:
      return bounceOut(t);
    case Ease::BounceInOut:
      return t < 0.5 ? (1.0 - bounceOut(1.0 - 2.0 * t)) * 0.5
                     : bounceOut(2.0 * t - 1.0) * 0.5 + 0.5;
    case Ease::CubicIn:
      return t * t * t;
    case Ease::CubicInOut:
      if (t < 0.5) return 4.0 * t * t * t;
      return 1.0 - std::pow(-2.0 * t + 2.0, 3.0) / 2.0;
    case Ease::ExponentialInOut: {
      // 2^(10(2t−1)) in and out, rescaled so the curve meets 0 and 1 exactly (no jump at the ends).
      const double f = t < 0.5 ? 0.5 * std::pow(2.0, 20.0 * t - 10.0)
                               : 1.0 - 0.5 * std::pow(2.0, -20.0 * t + 10.0);
      // The raw curve runs from 1/2048 to 1 - 1/2048.
      constexpr double kEnd = 1.0 / 2048.0;
      return (f - kEnd) / (1.0 - 2.0 * kEnd);
    }
  }
  return t;
}

}  // namespace stage
