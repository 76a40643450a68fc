// A look-ahead peak limiter, for bringing a sound to its loudness without clipping: where a
// sample would pass the ceiling, the gain dips smoothly (over a few milliseconds either side, so
// the dip is not heard as a click) just enough that it does not.
#pragma once

#include <vector>

namespace content {

// Multiplies `samples` (at `rate` Hz) by `gain`, dipping wherever a sample would pass `ceiling`
// (a linear amplitude, full scale 1.0), so that no sample does.
void amplifyUnder(std::vector<float>& samples, int rate, double gain, double ceiling);

}  // namespace content
