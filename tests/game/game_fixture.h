// A headless game for tests: the engine without a window, a recording bridge channel and one
// journal of everything the game did, in order (settings writes, bridge texts, log lines,
// scenes entering, sounds).
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "app/game_scenes.h"
#include "bridge/bridge_channel.h"
#include "stage/audio.h"
#include "stage/backend/headless_stage.h"
#include "stage/engine.h"
#include "stage/file_search.h"
#include "stage/log.h"
#include "stage/node.h"
#include "stage/scene.h"
#include "stage/scene_runner.h"
#include "stage/settings_store.h"

#ifndef NURSERY_ASSET_DIR
#define NURSERY_ASSET_DIR ""
#endif

// The class of the running scene's layer; "" when no scene runs.
inline std::string runningLayer() {
  stage::Scene* s = stage::runner().runningScene();
  return s && s->childCount() ? s->contentTypeName() : "";
}

class GameStage {
 public:
  // `assetRoot` "" = the shipped content pack.
  explicit GameStage(const std::string& assetRoot = "") : stage_(options(assetRoot)) {
    installGameScenes();
    for (const char* path : kSearchPaths) stage::files().addSearchPath(path);
    setBridgeChannel(&channel_);
    stage::settings().setWriteObserver(
        [this](const std::string& key, const stage::SettingValue& v) {
          journal_.push_back("setting " + key + "=" + text(v));
        });
    stage::audio().setObserver(observer());
    stage::runner().setSceneEnterObserver(
        [this](stage::Scene* scene) { journal_.push_back("scene " + scene->contentTypeName()); });
    previousSink_ = stage::setLogSink([this](const std::string& tag, const std::string& line) {
      journal_.push_back("log " + tag + ": " + line);
    });
  }
  ~GameStage() {
    // The engine is torn down after the journal (scenes exiting still write settings, play and
    // log): nothing may reach the journal from then on.
    stage::settings().setWriteObserver(nullptr);
    stage::audio().setObserver({});
    stage::runner().setSceneEnterObserver(nullptr);
    setBridgeChannel(nullptr);
    stage::setLogSink(std::move(previousSink_));
  }

  stage::HeadlessStage& stage() { return stage_; }
  std::vector<std::string>& journal() { return journal_; }
  // Bridge texts sent so far.
  std::vector<std::string> sent() const { return channel_.texts(); }
  void clear() {
    journal_.clear();
    channel_.clear();
  }
  // Journal lines starting with `prefix`, in order.
  std::vector<std::string> lines(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& line : journal_) {
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    }
    return out;
  }
  bool has(const std::string& line) const {
    return std::find(journal_.begin(), journal_.end(), line) != journal_.end();
  }

 private:
  static stage::HeadlessOptions options(const std::string& assetRoot) {
    stage::HeadlessOptions o;
    o.assetRoot = assetRoot.empty() ? NURSERY_ASSET_DIR : assetRoot;
    return o;
  }
  static std::string text(const stage::SettingValue& v) {
    if (const bool* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (const int32_t* i = std::get_if<int32_t>(&v)) return std::to_string(*i);
    return "\"" + std::get<std::string>(v) + "\"";
  }
  stage::AudioObserver observer() {
    stage::AudioObserver o;
    o.onEffect = [this](const std::string& name, bool loop) {
      journal_.push_back("sound " + name + (loop ? " loop" : ""));
    };
    o.onEffectsStopped = [this] { journal_.push_back("effects stopped"); };
    o.onMusicPlay = [this](const std::string& name, bool) {
      journal_.push_back("music play " + name);
    };
    o.onMusicStop = [this] { journal_.push_back("music stop"); };
    o.onMusicVolume = [this](float v) {
      journal_.push_back("music volume " + std::to_string(int(v * 100)));
    };
    return o;
  }

  // Bridge texts go into the journal as they are sent.
  class JournalChannel : public BridgeChannel {
   public:
    explicit JournalChannel(GameStage& owner) : owner_(owner) {}
    void sendToJava(const std::string& json) override {
      texts_.push_back(json);
      owner_.journal_.push_back("bridge " + json);
    }
    std::vector<std::string> texts() const { return texts_; }
    void clear() { texts_.clear(); }

   private:
    GameStage& owner_;
    std::vector<std::string> texts_;
  };

  stage::HeadlessStage stage_;
  std::vector<std::string> journal_;
  JournalChannel channel_{*this};
  stage::LogSink previousSink_;
};
