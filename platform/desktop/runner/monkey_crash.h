// The monkey's crash report: what it says when the process dies under it (installMonkeyCrashReport
// in monkey.h installs it).
#pragma once

#include <cstdint>

namespace desktop {

// The event of the run under way and its launch, for the crash line; an event below 0 says none
// is under way (a crash then says nothing of ours).
void noteMonkeyEvent(int64_t event, int launch);

}  // namespace desktop
