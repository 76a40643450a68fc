/*
 * Owns the engine's services as one process-wide object, built on the first call of instance().
 * createServices and destroyServices are the two halves of its life, and reset runs both to get a
 * fresh set. Some services hold plain pointers to others, so the order in which they are made and
 * dropped matters.
 */
#include "stage/engine.h"

#include "stage/application_service.h"
#include "stage/audio.h"
#include "stage/backend/silent_audio_backend.h"
#include "stage/event_dispatcher.h"
#include "stage/file_search.h"
#include "stage/scene_runner.h"
#include "stage/scheduler.h"
#include "stage/settings_store.h"
#include "stage/texture_cache.h"

namespace stage {
namespace {
bool g_alive = false;
}  // namespace

bool Engine::alive() {
  return g_alive;
}

Engine& Engine::instance() {
  static Engine engine;
  return engine;
}

Engine::Engine() {
  createServices();
  g_alive = true;
}

Engine::~Engine() {
  destroyServices();
  // Cleared last, so alive() still says true while the services are torn down.
  g_alive = false;
}

void Engine::createServices() {
  scheduler_ = std::make_unique<Scheduler>();
  events_ = std::make_unique<EventDispatcher>();
  runner_ = std::make_unique<SceneRunner>();
  settings_ = SettingsStore::openInMemory();
  files_ = std::make_unique<FileSearch>();
  textures_ = std::make_unique<TextureCache>(*files_);
  FileSearch* files = files_.get();
  // The resolver keeps a plain pointer to files_, so audio_ must be dropped first, as
  // destroyServices does.
  audio_ = std::make_unique<AudioService>(
      std::make_unique<SilentAudioBackend>(),
      [files](const std::string& name) { return files->resolve(name); });
  application_ = std::make_unique<ApplicationService>();
  SceneRunner* runner = runner_.get();
  application_->setStopLoopHook([runner] { runner->end(); });
}

void Engine::destroyServices() {
  // The scene goes first: its nodes unregister listeners and schedules as they die.
  if (runner_) runner_->end();
  runner_.reset();
  // Dispatcher and scheduler are only emptied here; createServices replaces the objects.
  if (events_) events_->removeAllListeners();
  if (scheduler_) scheduler_->clear();
  audio_.reset();
  textures_.reset();
  files_.reset();
  application_.reset();
  settings_.reset();
}

void Engine::setSettingsStore(std::unique_ptr<SettingsStore> store) {
  // Null keeps the store in use; reset() goes back to one in memory.
  if (store) settings_ = std::move(store);
}

void Engine::reset() {
  destroyServices();
  createServices();
}

}  // namespace stage
