// The analysis: where a tone's energy lands, silence, channels, a sweep, calibration and the
// fall after a sound ends.

#include "band_analyser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "test_signals.h"

namespace {

std::vector<SoundFrame> Analyse(unsigned rate, const Samples& samples) {
  BandAnalyser analyser(rate);
  std::vector<SoundFrame> frames;
  analyser.Push(samples, [&](const SoundFrame& f) { frames.push_back(f); });
  return frames;
}

int BandOf(double hz) {
  for (int k = 0; k < BandCount; ++k)
    if (hz >= BandEdgeHz(k) && hz < BandEdgeHz(k + 1)) return k;
  return -1;
}

TEST(BandAnalyser, BandsAreLogarithmicFrom40HzTo16kHz) {
  EXPECT_DOUBLE_EQ(BandEdgeHz(0), 40.0);
  EXPECT_NEAR(BandEdgeHz(BandCount), 16000.0, 1e-6);
  for (int k = 1; k < BandCount; ++k)
    EXPECT_NEAR(BandEdgeHz(k + 1) / BandEdgeHz(k), BandEdgeHz(1) / BandEdgeHz(0), 1e-9);
  EXPECT_EQ(BandOf(1000.0), 8);
}

TEST(BandAnalyser, FiftyFramesASecond) {
  for (unsigned rate : {8000u, 22050u, 44100u, 48000u, 96000u}) {
    const auto frames = Analyse(rate, Sine(rate, 2.0, 440.0));
    EXPECT_NEAR(static_cast<double>(frames.size()), 100.0, 1.0) << rate;
  }
}

struct Tone {
  unsigned rate;
  double hz;
};

class ToneTest : public ::testing::TestWithParam<Tone> {};

// A sine lights the band that holds it and leaves the bands three or more away near zero (at
// 100 Hz a band is less than two FFT bins wide, so the next but one still sees the skirt).
TEST_P(ToneTest, EnergyLandsInTheBandThatHoldsTheTone) {
  const Tone tone = GetParam();
  const auto frames = Analyse(tone.rate, Sine(tone.rate, 1.0, tone.hz));
  ASSERT_FALSE(frames.empty());
  const SoundFrame& last = frames.back();
  const int band = BandOf(tone.hz);
  EXPECT_GT(last.leftBands[band], 0.85f);
  EXPECT_FLOAT_EQ(last.leftBands[band], last.rightBands[band]);
  for (int k = 0; k < BandCount; ++k) {
    if (std::abs(k - band) >= 3) {
      EXPECT_LT(last.leftBands[k], 0.05f) << "band " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Tones, ToneTest,
                         ::testing::Values(Tone{48000, 1000.0}, Tone{44100, 1000.0}, Tone{48000, 100.0},
                                           Tone{48000, 5000.0}, Tone{22050, 3000.0}, Tone{96000, 12000.0}),
                         [](const auto& p) {
                           return std::to_string(static_cast<int>(p.param.hz)) + "HzAt" + std::to_string(p.param.rate);
                         });

TEST(BandAnalyser, SilenceGivesZeros) {
  const auto frames = Analyse(48000, Samples(2 * 48000, 0.0f));
  ASSERT_FALSE(frames.empty());
  for (const SoundFrame& f : frames) {
    EXPECT_EQ(f.left, 0.0f);
    EXPECT_EQ(f.right, 0.0f);
    for (int k = 0; k < BandCount; ++k) EXPECT_EQ(f.leftBands[k] + f.rightBands[k], 0.0f);
  }
}

TEST(BandAnalyser, ALeftOnlySignalLeavesTheRightAtZero) {
  const Samples left = Generate(44100, 1.0, [](double t, float& l, float& r) {
    l = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * t));
    r = 0.0f;
  });
  const SoundFrame f = Analyse(44100, left).back();
  EXPECT_GT(f.left, 0.8f);
  EXPECT_EQ(f.right, 0.0f);
  EXPECT_GT(*std::max_element(f.leftBands.begin(), f.leftBands.end()), 0.8f);
  for (float v : f.rightBands) EXPECT_EQ(v, 0.0f);
}

// A full-scale sine reads 1; every 6 dB down takes a tenth off (60 dB reads 0).
TEST(BandAnalyser, LevelsAreDecibelsOfFullScale) {
  for (const auto& [amplitude, expected] : {std::pair{1.0f, 1.0f}, {0.5f, 0.9f}, {0.1f, 2.0f / 3}, {0.001f, 0.0f}}) {
    const SoundFrame f = Analyse(48000, Sine(48000, 1.0, 1000.0, amplitude)).back();
    EXPECT_NEAR(f.left, expected, 0.01f) << amplitude;
    EXPECT_NEAR(f.leftBands[BandOf(1000.0)], expected, 0.02f) << amplitude;
  }
}

// A logarithmic sweep from 40 Hz to 16 kHz lights the bands one after the other.
TEST(BandAnalyser, ASweepLightsTheBandsInOrder) {
  const unsigned rate = 48000;
  const double seconds = 6.0, ratio = HighestBandHz / LowestBandHz;
  const Samples sweep = Generate(rate, seconds, [&](double t, float& l, float& r) {
    // phase = 2 pi f0 T / ln(ratio) * (ratio^(t/T) - 1): frequency f0 * ratio^(t/T)
    const double phase =
        2 * std::numbers::pi * LowestBandHz * seconds / std::log(ratio) * (std::pow(ratio, t / seconds) - 1);
    l = r = 0.5f * static_cast<float>(std::sin(phase));
  });
  const auto frames = Analyse(rate, sweep);
  int previousPeak = -1;
  for (int k = 0; k < BandCount; ++k) {
    int peak = 0;
    for (int i = 1; i < static_cast<int>(frames.size()); ++i)
      if (frames[i].leftBands[k] > frames[peak].leftBands[k]) peak = i;
    EXPECT_GT(frames[peak].leftBands[k], 0.8f) << "band " << k;
    EXPECT_GT(peak, previousPeak) << "band " << k;
    previousPeak = peak;
  }
}

// Levels rise within two frames of a sound's start and are back at zero half a second after it
// ends.
TEST(BandAnalyser, RisesFastAndFallsWithinHalfASecond) {
  const unsigned rate = 48000;
  const Samples burst = Generate(rate, 2.0, [](double t, float& l, float& r) {
    l = r = t >= 0.5 && t < 1.0 ? 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 1000 * t)) : 0.0f;
  });
  const auto frames = Analyse(rate, burst);
  ASSERT_EQ(frames.size(), 100u);
  EXPECT_EQ(frames[24].left, 0.0f);   // 0.48 s: before
  EXPECT_GT(frames[26].left, 0.7f);   // 0.54 s: two frames in
  EXPECT_GT(frames[49].left, 0.85f);  // 1.0 s: the end
  EXPECT_GT(frames[55].left, 0.5f);   // falling
  EXPECT_EQ(frames[76].left, 0.0f);   // 1.54 s: gone
  EXPECT_EQ(frames[80].leftBands[BandOf(1000.0)], 0.0f);
}

}  // namespace
