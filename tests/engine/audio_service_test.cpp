/*
 * Drives AudioService against a RecordingAudioBackend, which writes down the calls it gets, and
 * checks what the service does between the caller and the backend. A request names a sound, a
 * resolver turns the name into a path or an empty string, and the service limits the parameters
 * and passes the call on. Results are read from the backend's record, the observer's reports and
 * the captured log. The log sink, strict mode and content error handler are set through global
 * functions, so whoever changes them must put them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "stage/audio.h"
#include "stage/backend/recording_audio_backend.h"
#include "stage/diagnostics.h"
#include "stage/log.h"

namespace stage {
namespace {

using State = RecordingAudioBackend::EffectState;

class AudioServiceTest : public ::testing::Test {
 protected:
  AudioServiceTest() {
    auto backend = std::make_unique<RecordingAudioBackend>();
    // The service takes ownership in the next statement, so the plain pointer is taken first. It
    // stays valid only until the service gives that backend up.
    backend_ = backend.get();
    service_ = std::make_unique<AudioService>(std::move(backend), [this](const std::string& name) {
      auto it = files_.find(name);
      return it == files_.end() ? std::string() : it->second;
    });
    previousSink_ = setLogSink([this](const std::string& tag, const std::string& text) {
      logLines_.push_back(tag + ": " + text);
    });
  }

  // The sink captures this, so the former one must return before the fixture is gone; otherwise
  // later log lines would reach a destroyed object.
  ~AudioServiceTest() override { setLogSink(std::move(previousSink_)); }

  std::map<std::string, std::string> files_ = {
      {"sounds/selection.mp3", "/c/sounds/selection.mp3"},
      {"1st scene/popup 1.mp3", "/c/1st scene/popup 1.mp3"},
      {"music/theme.mp3", "/c/music/theme.mp3"},
      {"music/night.mp3", "/c/music/night.mp3"},
  };
  RecordingAudioBackend* backend_ = nullptr;
  std::unique_ptr<AudioService> service_;
  std::vector<std::string> logLines_;
  LogSink previousSink_;
};

TEST_F(AudioServiceTest, MissingFilesAreLoggedOncePerNameAndNeverReachTheBackend) {
  EXPECT_EQ(service_->playEffect("sounds/gone.mp3"), 0);
  EXPECT_EQ(service_->playEffect("sounds/gone.mp3", true), 0);
  EXPECT_EQ(service_->playEffect("sounds/also gone.mp3"), 0);
  // The names already logged are shared by effects and music, so this further request for the same
  // name adds no line.
  service_->playMusic("sounds/gone.mp3");

  EXPECT_EQ(logLines_, (std::vector<std::string>{
                           "audio: missing sound file: \"sounds/gone.mp3\"",
                           "audio: missing sound file: \"sounds/also gone.mp3\"",
                       }));
  // The only backend traffic is the volume handed over at construction and the music being
  // stopped for the missing track.
  EXPECT_EQ(backend_->calls(), (std::vector<std::string>{"setMusicVolume 1", "stopMusic"}));

  // Files that do exist still play afterwards.
  EXPECT_GT(service_->playEffect("sounds/selection.mp3"), 0);
}

TEST_F(AudioServiceTest, StrictModeReportsEveryMissingFile) {
  std::vector<std::string> reports;
  ContentErrorHandler previous =
      setContentErrorHandler([&](const std::string& message) { reports.push_back(message); });
  // Strict mode drops the once-per-name rule: the same missing effect asked for twice is reported
  // twice. The handler writes to a local vector, so it and the mode are put back before the test
  // ends.
  setStrictMode(true);

  service_->playEffect("sounds/gone.mp3");
  service_->playEffect("sounds/gone.mp3");
  service_->playMusic("music/gone.mp3", true);
  service_->playEffect("sounds/selection.mp3");

  setStrictMode(false);
  setContentErrorHandler(std::move(previous));
  EXPECT_EQ(reports, (std::vector<std::string>{
                         "missing sound file: \"sounds/gone.mp3\"",
                         "missing sound file: \"sounds/gone.mp3\"",
                         "missing sound file: \"music/gone.mp3\"",
                     }));
}

TEST_F(AudioServiceTest, PauseResumeAndStopActOnOneEffectOnly) {
  const int a = service_->playEffect("sounds/selection.mp3");
  const int b = service_->playEffect("1st scene/popup 1.mp3", true);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  ASSERT_NE(a, b);

  service_->pauseEffect(a);
  EXPECT_EQ(backend_->effectState(a), State::Paused);
  EXPECT_EQ(backend_->effectState(b), State::Playing);

  service_->resumeEffect(a);
  EXPECT_EQ(backend_->effectState(a), State::Playing);

  service_->stopEffect(a);
  EXPECT_EQ(backend_->effectState(a), State::Stopped);
  EXPECT_EQ(backend_->liveEffects(), std::vector<int>{b});

  // Stale and unknown ids change nothing; 0 (a failed play) and negatives never reach the backend.
  const size_t callsBefore = backend_->calls().size();
  service_->stopEffect(a);
  service_->resumeEffect(a);
  service_->pauseEffect(4711);
  EXPECT_EQ(backend_->liveEffects(), std::vector<int>{b});
  EXPECT_EQ(backend_->effectState(b), State::Playing);
  // Ids above 0 are forwarded without asking whether they still live, so these three calls are
  // recorded and the backend ignores them. Only 0 and negatives are filtered out by the service
  // itself.
  EXPECT_EQ(backend_->calls().size(), callsBefore + 3);
  service_->stopEffect(0);
  service_->pauseEffect(-1);
  EXPECT_EQ(backend_->calls().size(), callsBefore + 3);
}

TEST_F(AudioServiceTest, StopAllEffectsEndsEveryEffectButNotTheMusic) {
  service_->playMusic("music/theme.mp3", true);
  for (int i = 0; i < 3; ++i) service_->playEffect("sounds/selection.mp3");
  // A paused effect is still live, so stopAllEffects has to end it too.
  const int paused = service_->playEffect("1st scene/popup 1.mp3");
  service_->pauseEffect(paused);

  service_->stopAllEffects();
  EXPECT_TRUE(backend_->liveEffects().empty());
  EXPECT_TRUE(service_->isMusicPlaying());
}

TEST_F(AudioServiceTest, MusicPlaysReplacesAndStops) {
  EXPECT_FALSE(service_->isMusicPlaying());

  service_->playMusic("music/theme.mp3", true);
  EXPECT_TRUE(service_->isMusicPlaying());
  EXPECT_EQ(backend_->musicPath(), "/c/music/theme.mp3");
  EXPECT_TRUE(backend_->musicLoops());

  service_->playMusic("music/night.mp3");
  EXPECT_EQ(backend_->musicPath(), "/c/music/night.mp3");
  EXPECT_FALSE(backend_->musicLoops());

  service_->stopMusic();
  EXPECT_FALSE(service_->isMusicPlaying());

  // Asking for a missing track must not leave the previous one playing.
  service_->playMusic("music/theme.mp3", true);
  service_->playMusic("music/gone.mp3", true);
  EXPECT_FALSE(service_->isMusicPlaying());
}

TEST_F(AudioServiceTest, MusicVolumeIsClampedAndKept) {
  EXPECT_EQ(service_->musicVolume(), 1.0f);
  std::vector<float> observed;
  AudioObserver observer;
  observer.onMusicVolume = [&](float v) { observed.push_back(v); };
  service_->setObserver(observer);

  // Requests below 0 or above 1 go to the nearest bound. NaN needs its own rule, since ordered
  // comparisons with it are false and a simple clamp can let it through; it becomes 0, silence.
  const struct {
    float requested;
    float kept;
  } cases[] = {{0.25f, 0.25f}, {-0.5f, 0.0f}, {3.0f, 1.0f},
               {1.0f, 1.0f},   {0.0f, 0.0f},  {NAN, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requested);
    service_->setMusicVolume(c.requested);
    EXPECT_EQ(service_->musicVolume(), c.kept);
    EXPECT_EQ(backend_->musicVolume(), c.kept);
    EXPECT_EQ(observed.back(), c.kept);
  }

  // A replacement backend starts at the kept volume.
  service_->setMusicVolume(0.5f);
  auto replacement = std::make_unique<RecordingAudioBackend>();
  RecordingAudioBackend* fresh = replacement.get();
  // The old backend is handed back to the caller, which is why backend_ can still be compared
  // here; it dies with old.
  std::unique_ptr<AudioBackend> old = service_->setBackend(std::move(replacement));
  EXPECT_EQ(old.get(), backend_);
  EXPECT_EQ(fresh->musicVolume(), 0.5f);
}

TEST_F(AudioServiceTest, EffectParametersAreMadeSafeBeforeTheBackend) {
  // Pan is limited to -1..1 and gain to 0..1. Pitch is different: a value that is not positive or
  // not finite is replaced by 1 rather than moved to a bound, so 0, -3, NaN and infinity all play
  // at normal pitch. NaN pan becomes the centre, 0, and NaN gain becomes silence, 0.
  const struct {
    float pitch, pan, gain;
    const char* passed;
  } cases[] = {
      {1.0f, 0.0f, 1.0f, "pitch=1 pan=0 gain=1"},
      {1.5f, -0.25f, 0.5f, "pitch=1.5 pan=-0.25 gain=0.5"},
      {0.0f, -2.0f, -1.0f, "pitch=1 pan=-1 gain=0"},
      {-3.0f, 7.0f, 9.0f, "pitch=1 pan=1 gain=1"},
      {NAN, NAN, NAN, "pitch=1 pan=0 gain=0"},
      {INFINITY, 0.0f, 1.0f, "pitch=1 pan=0 gain=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.passed);
    const int id = service_->playEffect("1st scene/popup 1.mp3", false, c.pitch, c.pan, c.gain);
    // The record ends with the id the backend gave, so this also checks that playEffect returns
    // that same id.
    EXPECT_EQ(backend_->calls().back(), "playEffect \"/c/1st scene/popup 1.mp3\" loop=0 " +
                                            std::string(c.passed) + " -> " + std::to_string(id));
  }
}

TEST_F(AudioServiceTest, BackendFailureAndSilentFallbackYieldUsableIds) {
  backend_->setFailEffects(true);
  EXPECT_EQ(service_->playEffect("sounds/selection.mp3"), 0);

  // No backend at all means a silent one, which still hands out distinct ids.
  service_->setBackend(nullptr);
  const int first = service_->playEffect("sounds/selection.mp3");
  const int second = service_->playEffect("sounds/selection.mp3");
  EXPECT_GT(first, 0);
  EXPECT_GT(second, first);
  EXPECT_FALSE(service_->isMusicPlaying());
}

TEST_F(AudioServiceTest, PauseAllResumesOnlyWhatItPaused) {
  const int byHand = service_->playEffect("sounds/selection.mp3");
  const int running = service_->playEffect("1st scene/popup 1.mp3", true);
  service_->playMusic("music/theme.mp3", true);
  service_->pauseEffect(byHand);

  service_->pauseAll();
  // Held marks an effect paused by pauseAll, apart from Paused for one paused by hand. That
  // difference lets resumeAll start only the held ones, so byHand stays paused.
  EXPECT_EQ(backend_->effectState(running), State::Held);
  EXPECT_FALSE(service_->isMusicPlaying());

  service_->resumeAll();
  EXPECT_EQ(backend_->effectState(running), State::Playing);
  EXPECT_EQ(backend_->effectState(byHand), State::Paused);
  EXPECT_TRUE(service_->isMusicPlaying());
}

TEST_F(AudioServiceTest, ObserverSeesEveryRequestInOrderWithTheGamesNames) {
  std::vector<std::string> seen;
  AudioObserver observer;
  observer.onEffect = [&](const std::string& name, bool loop) {
    seen.push_back("effect " + name + (loop ? " loop" : ""));
  };
  observer.onEffectsStopped = [&] { seen.push_back("effects stopped"); };
  observer.onMusicPlay = [&](const std::string& name, bool loop) {
    seen.push_back("music " + name + (loop ? " loop" : ""));
  };
  observer.onMusicStop = [&] { seen.push_back("music stop"); };
  observer.onMusicVolume = [&](float v) { seen.push_back("volume " + std::to_string(v)); };
  service_->setObserver(observer);

  service_->playMusic("music/theme.mp3", true);
  service_->playEffect("1st scene/popup 1.mp3");
  // The observer reports requests, not playback: a missing file appears under the name asked for,
  // with its loop flag, though the backend never plays it. The volume arrives already limited, 2.0
  // as 1.000000.
  service_->playEffect("sounds/gone.mp3", true);
  service_->setMusicVolume(2.0f);
  service_->stopAllEffects();
  service_->stopMusic();
  // Stopping the music for a missing track is not reported as a music stop; the request alone
  // appears, which makes seven entries.
  service_->playMusic("music/gone.mp3");

  EXPECT_EQ(seen, (std::vector<std::string>{
                      "music music/theme.mp3 loop",
                      "effect 1st scene/popup 1.mp3",
                      "effect sounds/gone.mp3 loop",
                      "volume 1.000000",
                      "effects stopped",
                      "music stop",
                      "music music/gone.mp3",
                  }));

  // Dropping the observer stops the reports.
  service_->setObserver({});
  service_->playEffect("sounds/selection.mp3");
  EXPECT_EQ(seen.size(), 7u);
}

}  // namespace
}  // namespace stage
