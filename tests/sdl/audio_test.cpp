// The SDL2_mixer backend on SDL's dummy audio driver: real mixing, no sound card.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "sdl_audio.h"
#include "stage/log.h"
#include "support/test_support.h"

namespace {

using stage::sdl::SdlMixerAudioBackend;

// A mono 16-bit PCM WAV file of a sine tone.
void writeTone(const std::string& path, double seconds) {
  // Two seconds at this rate give 44100 samples, or 88200 bytes of data.
  const uint32_t rate = 22050;
  std::vector<int16_t> samples(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < samples.size(); ++i) {
    // A peak of 8000 stays well inside the 16-bit range, so the cast cannot overflow.
    samples[i] =
        static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / rate));
  }
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first eight bytes: 4 for "WAVE", 24 for the format chunk and
  // 8 for the data chunk's header make 36, plus the samples.
  u32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  // Bytes per second, then bytes per sample frame, then bits per sample; all three must agree with
  // mono 16-bit data.
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(dataBytes);
  out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

class MixerTest : public ::testing::Test {
 protected:
  MixerTest() {
    // SDL reads this variable when audio is opened, so it is set here, before a test body
    // constructs its backend.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    writeTone(dir_.file("tone.wav"), 2.0);
    tone_ = dir_.file("tone.wav");
  }
  testing_support::TempDir dir_;
  std::string tone_;
};

TEST_F(MixerTest, EffectsPlayPauseResumeAndStop) {
  SdlMixerAudioBackend audio;
  ASSERT_TRUE(audio.isOpen());
  const int id = audio.playEffect(tone_, true, 1.0f, -0.5f, 0.8f);
  // Ids of started effects are positive, because 0 is the answer for an effect that could not
  // start.
  ASSERT_GT(id, 0);
  EXPECT_TRUE(audio.isEffectPlaying(id));
  audio.pauseEffect(id);
  EXPECT_TRUE(audio.isEffectPaused(id));
  audio.resumeEffect(id);
  EXPECT_FALSE(audio.isEffectPaused(id));
  audio.stopEffect(id);
  EXPECT_FALSE(audio.isEffectPlaying(id));

  const int a = audio.playEffect(tone_, true, 1.0f, 0.0f, 1.0f);
  const int b = audio.playEffect(tone_, false, 1.0f, 1.0f, 1.0f);
  EXPECT_NE(a, b);
  audio.stopAllEffects();
  EXPECT_FALSE(audio.isEffectPlaying(a));
  EXPECT_FALSE(audio.isEffectPlaying(b));
}

// An id has to stand for one playing of a sound, not for the mixer channel. If it were only the
// channel's number, pausing the stopped effect would pause its successor.
TEST_F(MixerTest, StaleIdDoesNotTouchTheEffectThatReusedItsChannel) {
  SdlMixerAudioBackend audio;
  ASSERT_TRUE(audio.isOpen());
  const int old = audio.playEffect(tone_, true, 1.0f, 0.0f, 1.0f);
  audio.stopEffect(old);
  const int reused = audio.playEffect(tone_, true, 1.0f, 0.0f, 1.0f);  // the freed channel
  ASSERT_GT(reused, 0);
  audio.pauseEffect(old);
  audio.stopEffect(old);
  EXPECT_TRUE(audio.isEffectPlaying(reused));
  EXPECT_FALSE(audio.isEffectPaused(reused));
}

TEST_F(MixerTest, PauseAllResumesOnlyWhatItPaused) {
  SdlMixerAudioBackend audio;
  ASSERT_TRUE(audio.isOpen());
  audio.setMusicVolume(0.5f);
  audio.playMusic(tone_, true);
  EXPECT_TRUE(audio.isMusicPlaying());
  const int pausedAlone = audio.playEffect(tone_, true, 1.0f, 0.0f, 1.0f);
  const int playing = audio.playEffect(tone_, true, 1.0f, 0.0f, 1.0f);
  // This effect is paused before pauseAll, so the backend must remember which ones it paused
  // itself; resumeAll must leave this one paused.
  audio.pauseEffect(pausedAlone);

  audio.pauseAll();
  // Paused music counts as not playing, although resumeAll can still continue it.
  EXPECT_FALSE(audio.isMusicPlaying());
  EXPECT_TRUE(audio.isEffectPaused(playing));
  audio.resumeAll();
  EXPECT_TRUE(audio.isMusicPlaying());
  EXPECT_FALSE(audio.isEffectPaused(playing));
  EXPECT_TRUE(audio.isEffectPaused(pausedAlone));

  audio.stopMusic();
  EXPECT_FALSE(audio.isMusicPlaying());
}

TEST_F(MixerTest, MissingFilesReturnNothingAndAreLoggedOnce) {
  std::vector<std::string> lines;
  // The sink captures a local vector, so the previous one has to be put back before the test
  // returns.
  stage::LogSink previous = stage::setLogSink(
      [&](const std::string& tag, const std::string& text) { lines.push_back(tag + ": " + text); });
  {
    // The backend lives in an inner block, so anything it logs while closing is also counted
    // below.
    SdlMixerAudioBackend audio;
    ASSERT_TRUE(audio.isOpen());
    // Drops whatever opening the device logged, leaving only the messages about files.
    lines.clear();
    const std::string missing = dir_.file("nope.mp3");
    EXPECT_EQ(audio.playEffect(missing, false, 1.0f, 0.0f, 1.0f), 0);
    EXPECT_EQ(audio.playEffect(missing, true, 1.0f, 0.0f, 1.0f), 0);
    // This file exists but cannot be decoded, which must be handled like a missing one.
    dir_.writeText("broken.mp3", "not a sound at all");
    audio.playMusic(dir_.file("broken.mp3"), true);
    audio.playMusic(dir_.file("broken.mp3"), true);
    EXPECT_FALSE(audio.isMusicPlaying());
    EXPECT_GT(audio.playEffect(tone_, false, 1.0f, 0.0f, 1.0f), 0) << "still working";
  }
  stage::setLogSink(previous);
  // Four failed calls leave two lines, one for each path, in the order of the first failures.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("nope.mp3"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("broken.mp3"), std::string::npos) << lines[1];
}

TEST_F(MixerTest, Mp3PlaysAsEffectAndAsMusic) {
  const std::string mp3 = dir_.file("tone.mp3");
  // The paths are quoted for the shell; a non-zero status, as when the encoder is absent, skips
  // the test.
  const std::string encode = "lame --quiet '" + tone_ + "' '" + mp3 + "' 2>/dev/null";
  if (std::system(encode.c_str()) != 0) GTEST_SKIP() << "lame is not installed";
  SdlMixerAudioBackend audio;
  ASSERT_TRUE(audio.isOpen());
  EXPECT_TRUE(audio.isEffectPlaying(audio.playEffect(mp3, true, 1.0f, 0.0f, 1.0f)));
  audio.playMusic(mp3, true);
  EXPECT_TRUE(audio.isMusicPlaying());
  // A sound the game names without an extension ("pop_up_close") is found by its content.
  const std::string bare = dir_.file("pop_up_close");
  // The copy has the same bytes but no extension, so the format can be recognised only from the
  // data.
  ASSERT_EQ(std::system(("cp '" + mp3 + "' '" + bare + "'").c_str()), 0);
  EXPECT_TRUE(audio.isEffectPlaying(audio.playEffect(bare, false, 1.0f, 0.0f, 1.0f)));
}

TEST_F(MixerTest, WithoutAnAudioDeviceItStaysSilent) {
  // SDL has no driver of this name, so opening fails. The variable belongs to the whole process
  // and is set back as soon as the constructor has run.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  SdlMixerAudioBackend audio;
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_FALSE(audio.isOpen());
  EXPECT_EQ(audio.playEffect(tone_, true, 1.0f, 0.0f, 1.0f), 0);
  // The remaining calls must all be harmless without a device; those without a result are checked
  // simply by returning.
  audio.pauseAll();
  audio.resumeAll();
  audio.playMusic(tone_, true);
  audio.setMusicVolume(0.3f);
  EXPECT_FALSE(audio.isMusicPlaying());
  audio.stopAllEffects();
  audio.stopMusic();
}

}  // namespace
