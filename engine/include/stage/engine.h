// The engine's process-wide services: one scheduler, dispatcher and scene runner, plus the
// settings store, file search paths, texture cache, audio and application services.
//
// Everything runs on one logic thread except the settings store, which is thread-safe.
// reset() tears the whole engine down (the running scene exits first); tests call it between
// cases so each starts from a fresh engine. A fresh engine has an in-memory settings store, a
// silent audio backend, an empty asset root and strict mode as it was.
#pragma once

#include <memory>

namespace stage {

class Scheduler;
class EventDispatcher;
class SceneRunner;
class SettingsStore;
class FileSearch;
class TextureCache;
class AudioService;
class ApplicationService;

class Engine {
 public:
  static Engine& instance();
  // False while the engine is being torn down at process exit (nodes then skip unregistering).
  static bool alive();

  Scheduler& scheduler() { return *scheduler_; }
  EventDispatcher& events() { return *events_; }
  SceneRunner& runner() { return *runner_; }
  SettingsStore& settings() { return *settings_; }
  FileSearch& files() { return *files_; }
  TextureCache& textures() { return *textures_; }
  AudioService& audio() { return *audio_; }
  ApplicationService& application() { return *application_; }

  // Replaces the settings store (for example with one opened on disk). Must not be null.
  void setSettingsStore(std::unique_ptr<SettingsStore> store);

  // Ends the running scene and recreates every service in its default state.
  void reset();

 private:
  Engine();
  ~Engine();
  void createServices();
  void destroyServices();

  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<EventDispatcher> events_;
  std::unique_ptr<SceneRunner> runner_;
  std::unique_ptr<SettingsStore> settings_;
  std::unique_ptr<FileSearch> files_;
  std::unique_ptr<TextureCache> textures_;
  std::unique_ptr<AudioService> audio_;
  std::unique_ptr<ApplicationService> application_;
};

inline Scheduler& scheduler() {
  return Engine::instance().scheduler();
}
inline EventDispatcher& events() {
  return Engine::instance().events();
}
inline SceneRunner& runner() {
  return Engine::instance().runner();
}
inline SettingsStore& settings() {
  return Engine::instance().settings();
}
inline FileSearch& files() {
  return Engine::instance().files();
}
inline TextureCache& textures() {
  return Engine::instance().textures();
}
inline AudioService& audio() {
  return Engine::instance().audio();
}
inline ApplicationService& application() {
  return Engine::instance().application();
}

}  // namespace stage
