#include "loudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "peak_limiter.h"
#include "sound_samples.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A sine of `hz` at `dbfs` (its peak) for `seconds`, appended to `out`.
void sine(std::vector<float>& out, int rate, double hz, double dbfs, double seconds,
          double phase = 0) {
  const double amplitude = std::pow(10.0, dbfs / 20);
  const size_t start = out.size(), n = static_cast<size_t>(std::llround(seconds * rate));
  for (size_t i = 0; i < n; ++i) {
    out.push_back(
        static_cast<float>(amplitude * std::sin(2 * kPi * hz * double(i) / rate + phase)));
  }
  (void)start;
}

content::Loudness measure(const std::vector<float>& s, int rate) {
  return content::measureLoudness(s.data(), s.size(), rate);
}

TEST(Loudness, KWeightingAt48kHzIsTheStandardsFilter) {
  const content::KWeighting k = content::kWeighting(48000);
  const double shelf[5] = {1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
                           0.73248077421585};
  const double highPass[5] = {1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(k.shelf[i], shelf[i], 1e-8) << i;
    EXPECT_NEAR(k.highPass[i], highPass[i], 1e-8) << i;
  }
}

// The reference signals of EBU Tech 3341 (its stereo levels as one channel 3 dB hotter): each
// integrates to -23 LUFS, the quiet parts around the tone gated out.
TEST(Loudness, ReferenceSignalsIntegrateToTheirLevelAtEitherRate) {
  struct Part {
    double dbfs, seconds;
  };
  const std::vector<std::vector<Part>> cases = {
      {{-20, 20}},                                              // a steady tone
      {{-33, 10}, {-20, 60}, {-33, 10}},                        // relative gate
      {{-69, 10}, {-33, 10}, {-20, 60}, {-33, 10}, {-69, 10}},  // absolute and relative gates
      {{-23, 20}, {-17, 20.1}, {-23, 20}},                      // both parts count
  };
  for (int rate : {48000, 44100}) {
    for (size_t c = 0; c < cases.size(); ++c) {
      std::vector<float> s;
      for (const Part& p : cases[c]) sine(s, rate, 997, p.dbfs, p.seconds);
      EXPECT_NEAR(measure(s, rate).integrated, -23.0, 0.1) << "case " << c << " at " << rate;
    }
  }
}

TEST(Loudness, ShortSoundsAreOneBlockAndSilenceHasNoLoudness) {
  std::vector<float> click;
  sine(click, 44100, 997, -20, 0.2);
  EXPECT_NEAR(measure(click, 44100).integrated, -23.0, 0.2);
  const std::vector<float> silence(44100, 0.0f);
  EXPECT_EQ(measure(silence, 44100).integrated, content::kSilence);
  EXPECT_EQ(measure(silence, 44100).truePeak, content::kSilence);
}

TEST(Loudness, TruePeakFindsThePeakBetweenSamples) {
  // A quarter of the rate, 45 degrees out: every sample is 3 dB under the wave's crest.
  std::vector<float> s;
  sine(s, 44100, 11025, -6, 1, kPi / 4);
  const content::Loudness l = measure(s, 44100);
  EXPECT_NEAR(l.samplePeak, -9.0, 0.05);
  EXPECT_NEAR(l.truePeak, -6.0, 0.3);
}

TEST(PeakLimiter, HoldsEverySampleUnderTheCeilingAndLeavesTheRestAlone) {
  std::vector<float> s;
  sine(s, 44100, 440, -20, 1);
  s[22050] = 0.9f;  // a click
  s[22051] = -0.9f;
  std::vector<float> limited = s;
  const double gain = 4, ceiling = 0.5;
  content::amplifyUnder(limited, 44100, gain, ceiling);
  float loudest = 0;
  for (float x : limited) loudest = std::max(loudest, std::fabs(x));
  EXPECT_LE(loudest, ceiling + 1e-6);
  // Far from the click the gain is whole; the dip lasts a few milliseconds, not more.
  for (size_t i : {size_t(1000), size_t(22050 - 441), size_t(22050 + 441), size_t(40000)}) {
    EXPECT_NEAR(limited[i], s[i] * gain, 1e-6) << i;
  }
}

TEST(SoundSamples, WavWrittenReadsBackToTheSameSteps) {
  content::SoundSamples samples;
  samples.rate = 22050;
  samples.mono = {0.0f, 0.5f, -0.5f, 1.5f, -1.5f, 1.0f / 32767};
  content::SoundSamples back;
  std::string error;
  ASSERT_TRUE(content::readWavSamples(content::wavBytes(samples), back, error)) << error;
  EXPECT_EQ(back.rate, 22050);
  ASSERT_EQ(back.mono.size(), samples.mono.size());
  const float expected[] = {
      0.0f, 16384 / 32768.0f, -16384 / 32768.0f, 32767 / 32768.0f, -32767 / 32768.0f, 1 / 32768.0f};
  for (size_t i = 0; i < back.mono.size(); ++i) EXPECT_FLOAT_EQ(back.mono[i], expected[i]) << i;
  EXPECT_FALSE(content::readWavSamples("RIFF....WAVEjunk", back, error));
  EXPECT_FALSE(content::decodeMp3Samples("not an mp3 at all", back, error));
}

}  // namespace
