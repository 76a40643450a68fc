// The rubbing rule the activities share: while a dragged tool's box meets its target's, each
// touch-move event steps a counter by one, and the counter shows as a node's opacity.
#pragma once

#include <cstdint>

// The opacity that shows rub counter `counter`: its low 8 bits (256 shows as 0, -1 as 255).
inline uint8_t rubOpacity(int32_t counter) {
  return static_cast<uint8_t>(static_cast<uint32_t>(counter) & 0xFFu);
}
