// Frame pacing as on a phone, for the benchmarks that time frames of the game drawn offscreen.
#pragma once

#include <chrono>
#include <thread>

#include "offscreen.h"

// A phone draws a frame every 1/30 s and idles in between, which is when the renderer's decoding
// thread catches up; back-to-back frames would starve it. After a frame that began at `start`,
// starts that thread on the frame's new pictures (as a phone's loop does once the frame is shown)
// and waits out the rest of the 1/30 s while it has pictures in hand (only then does the idle
// time matter, so a whole run stays short). Returns whether it waited.
inline bool idleAsAPhone(stage::soft::OffscreenRenderer& out,
                         std::chrono::steady_clock::time_point start) {
  out.frameShown();
  if (out.renderer().decodingPending() == 0) return false;
  std::this_thread::sleep_until(start +
                                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(1.0 / 30.0)));
  return true;
}
