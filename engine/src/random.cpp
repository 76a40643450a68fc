/*
 * Draws from lrand48's process-wide sequence; a non-positive bound gives 0.
 */
#include "stage/random.h"

#include <cstdlib>

namespace stage {

long randomDraw() {
  return lrand48();
}

long randomBelow(long n) {
  if (n <= 0) return 0;
  return lrand48() % n;
}

}  // namespace stage
