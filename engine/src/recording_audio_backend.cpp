/*
 * Plays no sound: it appends each command to calls_ as a line of text and tracks the state that
 * effects and music would be in. Queries such as effectState() and isMusicPlaying() read that
 * state and are not logged. An effect has an entry in effects_ from a successful playEffect()
 * until it is stopped.
 */
#include "stage/backend/recording_audio_backend.h"

#include <cstdio>

namespace stage {
namespace {

std::string number(float value) {
  char buffer[32];
  // %g drops trailing zeros and keeps six significant digits, so 1.0f is logged as "1" and 0.1f as
  // "0.1".
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
  return buffer;
}

std::string quoted(const std::string& path) {
  return "\"" + path + "\"";
}

}  // namespace

int RecordingAudioBackend::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                      float gain) {
  // A refused effect returns 0, uses up no id and gets no entry, but the call is still logged,
  // ending in "-> 0".
  int id = 0;
  if (!failEffects_) {
    id = ++lastId_;
    effects_[id] = EffectState::Playing;
  }
  calls_.push_back("playEffect " + quoted(path) + " loop=" + (loop ? "1" : "0") +
                   " pitch=" + number(pitch) + " pan=" + number(pan) + " gain=" + number(gain) +
                   " -> " + std::to_string(id));
  return id;
}

void RecordingAudioBackend::pauseEffect(int id) {
  calls_.push_back("pauseEffect " + std::to_string(id));
  // An unknown id is logged but must not create an entry, hence find() and not operator[].
  auto it = effects_.find(id);
  if (it != effects_.end()) it->second = EffectState::Paused;
}

void RecordingAudioBackend::resumeEffect(int id) {
  calls_.push_back("resumeEffect " + std::to_string(id));
  auto it = effects_.find(id);
  if (it != effects_.end()) it->second = EffectState::Playing;
}

void RecordingAudioBackend::stopEffect(int id) {
  calls_.push_back("stopEffect " + std::to_string(id));
  effects_.erase(id);
}

void RecordingAudioBackend::stopAllEffects() {
  calls_.push_back("stopAllEffects");
  effects_.clear();
}

void RecordingAudioBackend::playMusic(const std::string& path, bool loop) {
  calls_.push_back("playMusic " + quoted(path) + " loop=" + (loop ? "1" : "0"));
  musicPath_ = path;
  musicLoop_ = loop;
  musicState_ = MusicState::Playing;
}

void RecordingAudioBackend::stopMusic() {
  calls_.push_back("stopMusic");
  // The volume is left alone, so it carries over to the next music.
  musicPath_.clear();
  musicLoop_ = false;
  musicState_ = MusicState::None;
}

void RecordingAudioBackend::setMusicVolume(float volume) {
  calls_.push_back("setMusicVolume " + number(volume));
  musicVolume_ = volume;
}

bool RecordingAudioBackend::isMusicPlaying() const {
  return musicState_ == MusicState::Playing;
}

void RecordingAudioBackend::pauseAll() {
  calls_.push_back("pauseAll");
  for (auto& [id, state] : effects_) {
    // Held marks what pauseAll() itself silenced. An effect already Paused on its own keeps that
    // state, so resumeAll() does not start it: with one Playing and one Paused, only the first
    // plays again afterwards.
    if (state == EffectState::Playing) state = EffectState::Held;
  }
  if (musicState_ == MusicState::Playing) musicState_ = MusicState::Held;
}

void RecordingAudioBackend::resumeAll() {
  calls_.push_back("resumeAll");
  for (auto& [id, state] : effects_) {
    if (state == EffectState::Held) state = EffectState::Playing;
  }
  if (musicState_ == MusicState::Held) musicState_ = MusicState::Playing;
}

RecordingAudioBackend::EffectState RecordingAudioBackend::effectState(int id) const {
  auto it = effects_.find(id);
  // Stopped effects are erased, so a stopped id and one never given out look the same.
  return it == effects_.end() ? EffectState::Stopped : it->second;
}

// Paused and held effects count as live too.
std::vector<int> RecordingAudioBackend::liveEffects() const {
  std::vector<int> ids;
  for (const auto& entry : effects_) ids.push_back(entry.first);
  return ids;
}

}  // namespace stage
