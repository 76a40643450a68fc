#include "stage/action.h"

#include <algorithm>
#include <cmath>

namespace stage {

void Action::start(Node* target) { target_ = target; }

namespace {
constexpr double kTimeEpsilon = 1e-9;

double sanitizedDuration(double d) { return (std::isnan(d) || d < 0.0) ? 0.0 : d; }
}  // namespace

FiniteAction::FiniteAction(double duration) : duration_(sanitizedDuration(duration)) {}

void FiniteAction::start(Node* target) {
  Action::start(target);
  elapsed_ = 0.0;
  done_ = false;
}

double FiniteAction::step(double dt) {
  if (done_) return dt;
  dt = std::max(0.0, dt);
  elapsed_ += dt;
  // Frame times summed in binary fall a hair short of round durations (30 × 1/30 < 1): within
  // a nanosecond counts as the end, so a period ends on the frame it is due.
  if (elapsed_ >= duration_ - kTimeEpsilon) {
    const double leftover = std::max(0.0, elapsed_ - duration_);
    elapsed_ = duration_;
    seekTime(duration_);
    done_ = true;
    return leftover;
  }
  seekTime(elapsed_);
  return 0.0;
}

void FiniteAction::seekTime(double seconds) { update(duration_ > 0.0 ? seconds / duration_ : 1.0); }

}  // namespace stage
