// Sound through SDL2_mixer: effects on mixer channels, one music stream, MP3 decoding.
//
// The constructor opens the audio device. When that fails (no sound card, no audio server) the
// backend stays silent (failure() says why; what the sound libraries print meanwhile is kept off
// the console): every call is accepted, playEffect returns 0 and no music plays. A file
// that cannot be loaded is logged once under "audio" and then refused quietly.
//
// Effect ids name one play on one channel: a channel's id changes every time a new effect starts
// on it, so an old id never touches the effect that reused its channel. Pitch is not supported
// by SDL2_mixer and is ignored. One backend at a time: it owns the mixer while it lives.
#pragma once

#include <SDL_mixer.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "stage/audio.h"

namespace stage::sdl {

class SdlMixerAudioBackend : public AudioBackend {
 public:
  SdlMixerAudioBackend();
  ~SdlMixerAudioBackend() override;
  SdlMixerAudioBackend(const SdlMixerAudioBackend&) = delete;
  SdlMixerAudioBackend& operator=(const SdlMixerAudioBackend&) = delete;

  // Whether the audio device opened (false: silent), and why not.
  bool isOpen() const { return open_; }
  const std::string& failure() const { return failure_; }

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

  // Whether effect `id` is still on its channel (playing or paused).
  bool isEffectPlaying(int id) const;
  // Whether effect `id` is paused.
  bool isEffectPaused(int id) const;

 private:
  // The channel currently playing effect `id`, or -1.
  int channelOf(int id) const;
  Mix_Chunk* chunkFor(const std::string& path);
  // Logs a failed file the first time only.
  void reportFailure(const std::string& path, const char* what);

  bool open_ = false;
  std::string failure_;  // why the device did not open; "" when it did
  bool subsystemStarted_ = false;
  int nextId_ = 0;
  std::vector<int> channelIds_;    // effect id on each channel (0 = none yet)
  std::vector<bool> pausedByAll_;  // channels pauseAll paused
  bool musicPausedByAll_ = false;
  std::unordered_map<std::string, Mix_Chunk*> chunks_;
  std::unordered_set<std::string> failed_;
  Mix_Music* music_ = nullptr;
  int musicVolume_ = MIX_MAX_VOLUME;
};

}  // namespace stage::sdl
