/*
 * Plays nothing: it only hands out ids, wrapping from INT_MAX to 1.
 */
#include "stage/backend/silent_audio_backend.h"

#include <climits>

namespace stage {

int SilentAudioBackend::playEffect(const std::string&, bool, float, float, float) {
  lastId_ = lastId_ == INT_MAX ? 1 : lastId_ + 1;
  return lastId_;
}

}  // namespace stage
