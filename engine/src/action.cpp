/*
 * Turns elapsed seconds into update() calls with a fraction of the duration, and hands time beyond
 * the end back to the caller, so that whatever follows can use it.
 */
#include "stage/action.h"

#include <algorithm>
#include <cmath>

#include "step_time.h"

namespace stage {

void Action::start(Node* target) {
  target_ = target;
}

namespace {
double sanitizedDuration(double d) {
  return (std::isnan(d) || d < 0.0) ? 0.0 : d;
}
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
  if (step_time::reached(elapsed_, duration_)) {
    const double leftover = step_time::leftover(elapsed_, duration_);
    elapsed_ = duration_;
    seekTime(duration_);
    done_ = true;
    return leftover;
  }
  seekTime(elapsed_);
  return 0.0;
}

void FiniteAction::seekTime(double seconds) {
  // Without a duration there is nothing to divide by, so the action counts as complete at once.
  update(duration_ > 0.0 ? seconds / duration_ : 1.0);
}

}  // namespace stage
