// An audio backend that plays nothing: for machines without sound and for the content check.
#pragma once

#include "stage/audio.h"

namespace stage {

// Accepts every call and plays nothing. playEffect returns 1, 2, 3, ... (wrapping back to 1 after
// INT_MAX), never 0; isMusicPlaying is always false.
class SilentAudioBackend : public AudioBackend {
 public:
  int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
  void pauseEffect(int) override {}
  void resumeEffect(int) override {}
  void stopEffect(int) override {}
  void stopAllEffects() override {}
  void playMusic(const std::string&, bool) override {}
  void stopMusic() override {}
  void setMusicVolume(float) override {}
  bool isMusicPlaying() const override { return false; }
  void pauseAll() override {}
  void resumeAll() override {}

 private:
  int lastId_ = 0;
};

}  // namespace stage
