/*
 * Sits between callers that name sounds and the backend that plays them. Each play request is told
 * to the observer under its own name, turned into a path by resolve, and only then handed to the
 * backend, with numbers brought into range on the way. The backend pointer is not null after
 * construction, since setBackend puts a silent one in place of null, so the other methods use it
 * unchecked.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "stage/audio.h"
#include "stage/backend/silent_audio_backend.h"
#include "stage/diagnostics.h"
#include "stage/log.h"

namespace stage {
namespace {

// Clamps to [lo, hi]; not-a-number becomes `nanValue`.
float clampOr(float value, float lo, float hi, float nanValue) {
  // Tested first, because comparisons with not-a-number are false and std::clamp would not bring
  // it into range. Infinities land on lo or hi.
  if (std::isnan(value)) return nanValue;
  return std::clamp(value, lo, hi);
}

}  // namespace

AudioService::AudioService(std::unique_ptr<AudioBackend> backend, AudioResolver resolver)
    : resolver_(std::move(resolver)) {
  setBackend(std::move(backend));
}

AudioService::~AudioService() = default;

std::unique_ptr<AudioBackend> AudioService::setBackend(std::unique_ptr<AudioBackend> backend) {
  if (!backend) backend = std::make_unique<SilentAudioBackend>();
  // After the swap `backend` holds the former one, which the caller now owns; it is null on the
  // constructor's call.
  std::swap(backend_, backend);
  // The volume is kept here, so a new backend starts at the current one.
  backend_->setMusicVolume(musicVolume_);
  return backend;
}

void AudioService::setObserver(AudioObserver observer) {
  observer_ = std::move(observer);
}

std::string AudioService::resolve(const std::string& name) {
  std::string path = resolver_ ? resolver_(name) : name;
  if (!path.empty()) return path;
  // The log names a missing sound once, however often it is asked for; strict mode reports it on
  // each call.
  if (loggedMissing_.insert(name).second) log("audio", "missing sound file: \"" + name + "\"");
  if (strictMode()) reportContentError("missing sound file: \"" + name + "\"");
  return path;
}

int AudioService::playEffect(const std::string& name, bool loop, float pitch, float pan,
                             float gain) {
  if (observer_.onEffect) observer_.onEffect(name, loop);
  const std::string path = resolve(name);
  if (path.empty()) return 0;
  if (!std::isfinite(pitch) || pitch <= 0.0f) pitch = 1.0f;
  // A pan that is not a number plays centred; a gain that is not a number becomes 0.
  const int id = backend_->playEffect(path, loop, pitch, clampOr(pan, -1.0f, 1.0f, 0.0f),
                                      clampOr(gain, 0.0f, 1.0f, 0.0f));
  return id > 0 ? id : 0;
}

void AudioService::pauseEffect(int id) {
  if (id > 0) backend_->pauseEffect(id);
}

void AudioService::resumeEffect(int id) {
  if (id > 0) backend_->resumeEffect(id);
}

void AudioService::stopEffect(int id) {
  if (id > 0) backend_->stopEffect(id);
}

void AudioService::stopAllEffects() {
  if (observer_.onEffectsStopped) observer_.onEffectsStopped();
  backend_->stopAllEffects();
}

void AudioService::playMusic(const std::string& name, bool loop) {
  if (observer_.onMusicPlay) observer_.onMusicPlay(name, loop);
  const std::string path = resolve(name);
  if (path.empty()) {
    // A missing track still ends the one before it.
    backend_->stopMusic();
    return;
  }
  backend_->playMusic(path, loop);
}

void AudioService::stopMusic() {
  if (observer_.onMusicStop) observer_.onMusicStop();
  backend_->stopMusic();
}

void AudioService::setMusicVolume(float volume) {
  musicVolume_ = clampOr(volume, 0.0f, 1.0f, 0.0f);
  if (observer_.onMusicVolume) observer_.onMusicVolume(musicVolume_);
  backend_->setMusicVolume(musicVolume_);
}

bool AudioService::isMusicPlaying() const {
  return backend_->isMusicPlaying();
}

void AudioService::pauseAll() {
  backend_->pauseAll();
}

void AudioService::resumeAll() {
  backend_->resumeAll();
}

}  // namespace stage
