// Every SDL test runs on SDL's dummy video and audio drivers, needing no display or sound device,
// unless the environment names other drivers. Set before any test starts SDL.
#include <cstdlib>

namespace {

const bool kDummyDrivers = [] {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return true;
}();

}  // namespace
