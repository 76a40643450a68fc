// Easing curves: functions of normalised time t ∈ [0, 1] with f(0) = 0 and f(1) = 1.
// Back curves overshoot below 0 or above 1; bounce curves are not monotonic.
#pragma once

namespace stage {

enum class Ease {
  Linear,
  BackIn,
  BackOut,
  BounceOut,
  BounceInOut,
  CubicIn,
  CubicInOut,
  ExponentialInOut,
};

// The eased time for t (t is clamped to [0, 1] first).
double easeValue(Ease curve, double t);

}  // namespace stage
