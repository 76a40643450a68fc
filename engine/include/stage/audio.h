// Sound effects and background music.
//
// The game names sounds by content path ("sounds/selection.mp3", "1st scene/popup 1.mp3");
// AudioService turns names into files through a resolver and drives an AudioBackend that does the
// actual playing (SDL2_mixer on the desktop, the platform's player on Android, a recording or
// silent backend in tests and the headless runner). A missing sound never crashes the game.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace stage {

// Plays resolved files. Effect ids are > 0 and are only meaningful to the backend that issued
// them; calls naming an id the backend does not know (finished, stopped, never issued) do nothing.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  // Starts the file at `path`. pitch is a rate factor (1 = unchanged, > 0); pan runs from -1 (left)
  // through 0 (centre) to 1 (right); gain runs 0..1. Returns the effect's id, or 0 if it did not
  // start.
  virtual int playEffect(const std::string& path, bool loop, float pitch, float pan,
                         float gain) = 0;
  virtual void pauseEffect(int id) = 0;
  virtual void resumeEffect(int id) = 0;
  virtual void stopEffect(int id) = 0;
  virtual void stopAllEffects() = 0;

  // Starts the file at `path` as the music, replacing any music already playing.
  virtual void playMusic(const std::string& path, bool loop) = 0;
  virtual void stopMusic() = 0;
  // Volume 0..1 for the current and later music.
  virtual void setMusicVolume(float volume) = 0;
  // True while music is started and neither stopped, paused, nor (when not looping) finished.
  virtual bool isMusicPlaying() const = 0;

  // Pauses the music and every effect now playing (the app went to the background); resumeAll
  // resumes exactly what pauseAll paused, so an effect paused on its own stays paused.
  virtual void pauseAll() = 0;
  virtual void resumeAll() = 0;
};

// Sees every play, stop and volume request the game makes, with the game's names, whether or not
// the file exists; the headless trace is built from it. Empty members are skipped.
struct AudioObserver {
  std::function<void(const std::string& name, bool loop)> onEffect;
  std::function<void()> onEffectsStopped;
  std::function<void(const std::string& name, bool loop)> onMusicPlay;
  std::function<void()> onMusicStop;
  // Called with the volume after clamping to 0..1.
  std::function<void(float volume)> onMusicVolume;
};

// Maps a content name to a full file path, or "" when the file is missing or refused.
using AudioResolver = std::function<std::string(const std::string& name)>;

// The game's audio entry point. Used from the logic thread only (not thread-safe).
//
// A name the resolver cannot find is logged under the tag "audio" the first time it is asked for
// and reported with reportContentError on every request while strict mode is on; the backend is
// then not called for it.
class AudioService {
 public:
  // A null backend is replaced by a SilentAudioBackend; an empty resolver uses names as paths.
  AudioService(std::unique_ptr<AudioBackend> backend, AudioResolver resolver);
  ~AudioService();

  AudioService(const AudioService&) = delete;
  AudioService& operator=(const AudioService&) = delete;

  // Swaps in another backend (null means silent) and hands it the current music volume. Nothing
  // is carried over; the previous backend is returned to the caller, who decides its fate.
  std::unique_ptr<AudioBackend> setBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *backend_; }

  // Replaces the observer; pass {} to drop it.
  void setObserver(AudioObserver observer);

  // Plays an effect. pitch <= 0 or not finite becomes 1; pan is clamped to -1..1 and gain to 0..1
  // (not-a-number becomes 0). Returns the backend's effect id, or 0 for a missing file or a
  // backend failure.
  int playEffect(const std::string& name, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                 float gain = 1.0f);
  // Ids <= 0 (such as a failed play's 0) are ignored.
  void pauseEffect(int id);
  void resumeEffect(int id);
  void stopEffect(int id);
  void stopAllEffects();

  // Plays `name` as the music. If the file is missing, the music that was playing is stopped
  // anyway: the game asked for a different track.
  void playMusic(const std::string& name, bool loop = false);
  void stopMusic();
  // Clamped to 0..1 (not-a-number becomes 0), kept here and passed to the backend.
  void setMusicVolume(float volume);
  // The last volume set, 0..1; 1 until set.
  float musicVolume() const { return musicVolume_; }
  bool isMusicPlaying() const;

  // App lifecycle: pause or resume everything. Not reported to the observer.
  void pauseAll();
  void resumeAll();

 private:
  // The resolved path for `name`, or "" after logging/reporting it as missing.
  std::string resolve(const std::string& name);

  std::unique_ptr<AudioBackend> backend_;
  AudioResolver resolver_;
  AudioObserver observer_;
  float musicVolume_ = 1.0f;
  std::set<std::string> loggedMissing_;
};

}  // namespace stage
