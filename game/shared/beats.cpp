#include "shared/beats.h"

#include <utility>

#include "stage/actions.h"

stage::FiniteActionPtr beats(const std::vector<Beat>& list) {
  return beats(std::vector<stage::FiniteActionPtr>{}, list);
}

stage::FiniteActionPtr beats(stage::FiniteActionPtr lead, const std::vector<Beat>& list) {
  return beats(stage::actionList(std::move(lead)), list);
}

// One flat sequence rather than a sequence per beat: a nested sequence would see its time
// through its parent's scaling, and a beat could land a step off where it falls on a frame.
stage::FiniteActionPtr beats(std::vector<stage::FiniteActionPtr> lead,
                             const std::vector<Beat>& list) {
  std::vector<stage::FiniteActionPtr> chain = std::move(lead);
  chain.reserve(chain.size() + 2 * list.size());
  for (const Beat& beat : list) {
    if (beat.wait > 0) chain.push_back(stage::delayTime(beat.wait));
    chain.push_back(stage::callFunc(beat.cue));
  }
  return stage::sequence(std::move(chain));
}
