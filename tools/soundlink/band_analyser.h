#pragma once
// Sound levels and 16 band levels from a stereo stream, about 50 times a second.
//
// Each analysis frame looks at the newest samples: the levels come from the last 40 ms of each
// channel, the bands from a Hann-windowed FFT of roughly the last 85 ms, summed over 16 bands
// spaced evenly on a logarithmic scale from 40 Hz to 16 kHz. Every value is an amplitude in
// decibels below full scale mapped onto 0..1 (0 at 60 dB down or quieter, 1 for a full-scale
// sine), then smoothed: a rise shows within two frames, a fall takes at most half a second.

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <vector>

inline constexpr int BandCount = 16;
inline constexpr double LowestBandHz = 40.0;
inline constexpr double HighestBandHz = 16000.0;
inline constexpr unsigned FramesPerSecond = 50;

// One analysis frame; every value lies in 0..1.
struct SoundFrame {
  float left = 0.0f;
  float right = 0.0f;
  std::array<float, BandCount> leftBands{};
  std::array<float, BandCount> rightBands{};
};

// The lower edge of band k (0..15), or the upper edge of the last band for k = 16, in Hz.
double BandEdgeHz(int k);

class BandAnalyser {
 public:
  explicit BandAnalyser(unsigned sampleRate);
  BandAnalyser(const BandAnalyser&) = delete;
  BandAnalyser& operator=(const BandAnalyser&) = delete;
  ~BandAnalyser();

  unsigned SampleRate() const { return sampleRate_; }
  // Sample frames between two analysis frames.
  unsigned HopFrames() const { return hop_; }
  unsigned FftSize() const { return size_; }

  // Takes interleaved stereo samples (left, right, ...; full scale is +-1) and calls `frame`
  // for every analysis frame they complete.
  void Push(std::span<const float> interleaved, const std::function<void(const SoundFrame&)>& frame);

 private:
  struct Fft;
  void Analyse();
  float ChannelLevel(const std::vector<float>& history) const;
  void BandLevels(const std::vector<float>& history, std::array<float, BandCount>& out);

  unsigned sampleRate_;
  unsigned hop_;
  unsigned size_;
  unsigned levelSpan_;
  std::vector<float> left_, right_;  // the newest size_ samples of each channel, a ring
  unsigned write_ = 0;               // the ring's oldest sample and next write
  unsigned sinceFrame_ = 0;
  std::vector<float> window_;
  std::array<std::pair<unsigned, unsigned>, BandCount> bins_{};  // each band's FFT bins [first, last)
  std::unique_ptr<Fft> fft_;
  SoundFrame raw_;
  SoundFrame smooth_;
};
