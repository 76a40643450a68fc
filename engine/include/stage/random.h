// Random numbers: the C library's 48-bit generator (lrand48), never seeded by the engine, so a
// run is the same every time unless someone seeds it.
#pragma once

namespace stage {

// A fresh draw in [0, 2^31).
long randomDraw();
// The non-negative remainder of a fresh draw divided by n; 0 when n ≤ 0 (no draw is made).
long randomBelow(long n);

}  // namespace stage
