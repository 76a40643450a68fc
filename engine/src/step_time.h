// The one rule of simulated time, shared by actions and schedules so that a 0.2 s delay and a
// 0.2 s schedule end on the same frame.
//
// Elapsed time is summed in double precision. A moment is reached once the sum is within a
// nanosecond of it: frame times summed in binary fall a hair short of round durations
// (30 × 1/30 < 1), and a period must end on the frame it is due. What a step brought beyond the
// moment is handed on to what follows, never lost and never invented.
#pragma once

#include <algorithm>

namespace stage::step_time {

constexpr double kEpsilon = 1e-9;

// Whether `elapsed` seconds have reached the moment `due` seconds.
inline bool reached(double elapsed, double due) {
  return elapsed >= due - kEpsilon;
}

// The part of `elapsed` beyond `due`, for what follows (0 when it ended within the tolerance).
inline double leftover(double elapsed, double due) {
  return std::max(0.0, elapsed - due);
}

}  // namespace stage::step_time
