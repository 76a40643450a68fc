// How the engine's helper threads (a renderer's picture decoding) make way for the thread that
// steps and draws frames.
#pragma once

namespace stage {

// Names the calling thread (shown by debuggers and profilers; at most 15 characters are kept)
// and lowers its scheduling priority to the background level a phone gives such work (nice 10),
// so that waking it never preempts the frame thread on a busy core. Does nothing where the
// system has no per-thread priority; a refusal is harmless and ignored.
void becomeBackgroundThread(const char* name);

}  // namespace stage
