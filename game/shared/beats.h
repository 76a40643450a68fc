// Timed beats: the chain "0.3 s → A → 4.33 s → B" written as the list {{0.3, A}, {4.33, B}}.
// A list is one sequence of delays and calls, so each wait's leftover time passes on to the next
// beat in the same step: a long chain keeps to its beats whatever the frame rate.
#pragma once

#include <functional>
#include <vector>

#include "stage/action.h"

// What a beat does when its moment comes.
using Cue = std::function<void()>;

// Waits `wait` seconds after the beat before (or the start), then runs `cue`. A wait of 0 runs
// the cue in the same moment as the beat before, after it.
struct Beat {
  double wait;
  Cue cue;
};

// The beats as one sequence: a delay (none for a wait of 0) and a call per beat.
stage::FiniteActionPtr beats(const std::vector<Beat>& list);
// `lead` (a move, say) first, then the beats, all in the same one sequence.
stage::FiniteActionPtr beats(stage::FiniteActionPtr lead, const std::vector<Beat>& list);
stage::FiniteActionPtr beats(std::vector<stage::FiniteActionPtr> lead,
                             const std::vector<Beat>& list);
