/*
 * Plays effects and one piece of music through SDL_mixer, and stays silent when no device can be
 * opened: open_ is then false and the playback calls do nothing or return 0 or false. playEffect()
 * loads a file once into chunks_, starts it on a free channel and writes a fresh id to
 * channelIds_; calls that take an id find the channel again with channelOf(). pausedByAll_ runs
 * parallel to channelIds_, and the two must keep the same size.
 */
#include "sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "quiet_stderr.h"
#include "stage/log.h"

namespace stage::sdl {
namespace {

constexpr int kChannels = 32;
constexpr int kMaxChannels = 128;

// A pan of 0 gives 255 on both sides. A pan of 0.5 gives left 0.5 * 255 = 127.5, rounded to 128,
// and right 1.5, clamped to 1 and so 255.
uint8_t panVolume(float share) {
  return static_cast<uint8_t>(std::lround(std::clamp(share, 0.0f, 1.0f) * 255.0f));
}

int mixerVolume(float unit) {
  if (!(unit >= 0.0f)) unit = 0.0f;  // not-a-number too
  return static_cast<int>(std::lround(std::min(unit, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

SdlMixerAudioBackend::SdlMixerAudioBackend() {
  // No sound card is an expected case: the sound libraries' own complaints stay off the console.
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    failure_ = SDL_GetError();
    logf("audio", "no audio (%s): playing silently", failure_.c_str());
    return;
  }
  subsystemStarted_ = true;
  if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) {
    logf("audio", "no MP3 decoding (%s)", Mix_GetError());
  }
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    failure_ = std::string("cannot open the audio device: ") + Mix_GetError();
    logf("audio", "%s: playing silently", failure_.c_str());
    // Silent for good: stop the audio subsystem now, before its device watch complains again.
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Cleared so that the destructor does not shut the subsystem down a second time.
    subsystemStarted_ = false;
    return;
  }
  open_ = true;
  const int channels = Mix_AllocateChannels(kChannels);
  channelIds_.assign(static_cast<size_t>(channels), 0);
  pausedByAll_.assign(static_cast<size_t>(channels), false);
}

SdlMixerAudioBackend::~SdlMixerAudioBackend() {
  if (open_) {
    // Playback stops before the music and the chunks it reads from are freed.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& entry : chunks_) Mix_FreeChunk(entry.second);
    Mix_CloseAudio();
  }
  if (subsystemStarted_) {
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void SdlMixerAudioBackend::reportFailure(const std::string& path, const char* what) {
  // insert() reports true only for a new path, so each path is logged once; chunkFor() and
  // playMusic() look in failed_ before loading and do not retry.
  if (failed_.insert(path).second) {
    logf("audio", "cannot load %s '%s': %s", what, path.c_str(), Mix_GetError());
  }
}

Mix_Chunk* SdlMixerAudioBackend::chunkFor(const std::string& path) {
  auto found = chunks_.find(path);
  if (found != chunks_.end()) return found->second;
  if (failed_.count(path)) return nullptr;
  Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
  if (!chunk) {
    reportFailure(path, "sound");
    return nullptr;
  }
  chunks_.emplace(path, chunk);
  return chunk;
}

int SdlMixerAudioBackend::channelOf(int id) const {
  if (!open_ || id <= 0) return -1;
  for (size_t ch = 0; ch < channelIds_.size(); ++ch) {
    if (channelIds_[ch] == id) {
      // An entry in channelIds_ outlives its sound, so the channel must also be playing. The mixer
      // counts a paused channel as playing, which lets resumeEffect() find it.
      return Mix_Playing(static_cast<int>(ch)) ? static_cast<int>(ch) : -1;
    }
  }
  return -1;
}

int SdlMixerAudioBackend::playEffect(const std::string& path, bool loop, float /*pitch*/, float pan,
                                     float gain) {
  if (!open_) return 0;
  Mix_Chunk* chunk = chunkFor(path);
  if (!chunk) return 0;
  int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  // From 32 channels this doubles to 64, then to 128, where it stops.
  if (channel < 0 && channelIds_.size() < static_cast<size_t>(kMaxChannels)) {
    // Every channel busy: make more, up to a bound.
    const int channels = Mix_AllocateChannels(static_cast<int>(channelIds_.size()) * 2);
    channelIds_.resize(static_cast<size_t>(channels), 0);
    pausedByAll_.resize(static_cast<size_t>(channels), false);
    channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  }
  if (channel < 0 || static_cast<size_t>(channel) >= channelIds_.size()) {
    logf("audio", "no free channel for '%s'", path.c_str());
    return 0;
  }
  // Volume and panning belong to the channel: set both, so nothing carries over from its last use.
  Mix_Volume(channel, mixerVolume(gain));
  Mix_SetPanning(channel, panVolume(1.0f - pan), panVolume(1.0f + pan));
  // Ids run from 1 to INT_MAX and then wrap to 1, so 0 stays free to mean that nothing was
  // started.
  nextId_ = nextId_ == INT_MAX ? 1 : nextId_ + 1;
  channelIds_[static_cast<size_t>(channel)] = nextId_;
  // A sound stopped while paused by pauseAll() leaves its mark behind; without this line
  // resumeAll() could act on the new sound.
  pausedByAll_[static_cast<size_t>(channel)] = false;
  return nextId_;
}

void SdlMixerAudioBackend::pauseEffect(int id) {
  const int channel = channelOf(id);
  if (channel >= 0) Mix_Pause(channel);
}

void SdlMixerAudioBackend::resumeEffect(int id) {
  const int channel = channelOf(id);
  if (channel < 0) return;
  Mix_Resume(channel);
  // Drops the mark so that a later pauseEffect() on this sound is not undone by resumeAll().
  pausedByAll_[static_cast<size_t>(channel)] = false;
}

void SdlMixerAudioBackend::stopEffect(int id) {
  const int channel = channelOf(id);
  if (channel >= 0) Mix_HaltChannel(channel);
}

void SdlMixerAudioBackend::stopAllEffects() {
  if (open_) Mix_HaltChannel(-1);
}

bool SdlMixerAudioBackend::isEffectPlaying(int id) const {
  return channelOf(id) >= 0;
}

bool SdlMixerAudioBackend::isEffectPaused(int id) const {
  const int channel = channelOf(id);
  return channel >= 0 && Mix_Paused(channel);
}

void SdlMixerAudioBackend::playMusic(const std::string& path, bool loop) {
  if (!open_) return;
  stopMusic();
  if (failed_.count(path)) return;
  music_ = Mix_LoadMUS(path.c_str());
  if (!music_) {
    reportFailure(path, "music");
    return;
  }
  Mix_VolumeMusic(musicVolume_);
  // If the music cannot start, music_ stays loaded until the next stopMusic() or the destructor
  // frees it.
  if (Mix_PlayMusic(music_, loop ? -1 : 0) != 0) {
    logf("audio", "cannot play music '%s': %s", path.c_str(), Mix_GetError());
  }
}

void SdlMixerAudioBackend::stopMusic() {
  // Forgets the pause, so that resumeAll() does not act on music started later.
  musicPausedByAll_ = false;
  if (!open_ || !music_) return;
  Mix_HaltMusic();
  Mix_FreeMusic(music_);
  music_ = nullptr;
}

void SdlMixerAudioBackend::setMusicVolume(float volume) {
  musicVolume_ = mixerVolume(volume);
  if (open_) Mix_VolumeMusic(musicVolume_);
}

bool SdlMixerAudioBackend::isMusicPlaying() const {
  return open_ && music_ && Mix_PlayingMusic() && !Mix_PausedMusic();
}

void SdlMixerAudioBackend::pauseAll() {
  if (!open_) return;
  if (isMusicPlaying()) {
    Mix_PauseMusic();
    musicPausedByAll_ = true;
  }
  for (size_t ch = 0; ch < channelIds_.size(); ++ch) {
    const int channel = static_cast<int>(ch);
    // Marks only what it pauses itself: with channel 3 already paused by pauseEffect() and channel
    // 5 running, only 5 is marked, and resumeAll() resumes only 5. A second call finds those
    // channels paused and leaves their marks alone.
    if (Mix_Playing(channel) && !Mix_Paused(channel)) {
      Mix_Pause(channel);
      pausedByAll_[ch] = true;
    }
  }
}

void SdlMixerAudioBackend::resumeAll() {
  if (!open_) return;
  if (musicPausedByAll_) {
    Mix_ResumeMusic();
    musicPausedByAll_ = false;
  }
  for (size_t ch = 0; ch < channelIds_.size(); ++ch) {
    if (pausedByAll_[ch]) {
      Mix_Resume(static_cast<int>(ch));
      pausedByAll_[ch] = false;
    }
  }
}

}  // namespace stage::sdl
