// An audio backend that plays nothing and writes down every call, for tests and the headless
// runner. It keeps the state a real player would have (which effects are playing or paused, the
// current music) but has no clock: nothing ever finishes on its own.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "stage/audio.h"

namespace stage {

class RecordingAudioBackend : public AudioBackend {
 public:
  enum class EffectState {
    Stopped,  // unknown, stopped, or never issued
    Playing,
    Paused,  // paused on its own with pauseEffect
    Held,    // paused by pauseAll; resumeAll restarts it
  };

  // Ids are issued 1, 2, 3, ... and never reused. Stopped effects are forgotten.
  int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
  void pauseEffect(int id) override;
  void resumeEffect(int id) override;
  void stopEffect(int id) override;
  void stopAllEffects() override;
  void playMusic(const std::string& path, bool loop) override;
  void stopMusic() override;
  void setMusicVolume(float volume) override;
  bool isMusicPlaying() const override;
  void pauseAll() override;
  void resumeAll() override;

  // Every call so far, one line each, oldest first, e.g.
  //   playEffect "/c/sounds/a.mp3" loop=0 pitch=1 pan=0 gain=1 -> 1
  //   pauseEffect 1 | resumeEffect 1 | stopEffect 1 | stopAllEffects
  //   playMusic "/c/music/b.mp3" loop=1 | stopMusic | setMusicVolume 0.5 | pauseAll | resumeAll
  // Calls that change nothing (stopping an unknown id) are recorded too.
  const std::vector<std::string>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }

  EffectState effectState(int id) const;
  // Ids of effects not yet stopped (playing, paused or held), ascending.
  std::vector<int> liveEffects() const;
  // The path of the current music; "" when none is started or it was stopped.
  const std::string& musicPath() const { return musicPath_; }
  bool musicLoops() const { return musicLoop_; }
  // The last volume set; 1 until set.
  float musicVolume() const { return musicVolume_; }

  // While on, playEffect records the call and returns 0 (a backend that cannot play).
  void setFailEffects(bool fail) { failEffects_ = fail; }

 private:
  enum class MusicState { None, Playing, Held };

  std::vector<std::string> calls_;
  std::map<int, EffectState> effects_;
  int lastId_ = 0;
  bool failEffects_ = false;
  std::string musicPath_;
  bool musicLoop_ = false;
  MusicState musicState_ = MusicState::None;
  float musicVolume_ = 1.0f;
};

}  // namespace stage
