#include "band_analyser.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace {

constexpr double kFloorDb = 60.0;  // this far below full scale reads as 0
constexpr float kAttack = 0.6f;    // share of a rise taken each frame
constexpr float kFallPerFrame = 1.0f / 25.0f;

// The planner keeps global state: plans are made and destroyed one at a time.
std::mutex& PlannerMutex() {
  static std::mutex mutex;
  return mutex;
}

float Normalised(double amplitude) {
  if (!(amplitude > 0.0)) return 0.0f;
  const double db = 20.0 * std::log10(amplitude);
  return static_cast<float>(std::clamp((db + kFloorDb) / kFloorDb, 0.0, 1.0));
}

float Smooth(float previous, float now) {
  if (now > previous) return previous + (now - previous) * kAttack;
  return std::max(now, previous - kFallPerFrame);
}

unsigned PowerOfTwoAtLeast(unsigned n) {
  unsigned p = 256;
  while (p < n) p *= 2;
  return p;
}

}  // namespace

double BandEdgeHz(int k) { return LowestBandHz * std::pow(HighestBandHz / LowestBandHz, k / double(BandCount)); }

struct BandAnalyser::Fft {
  explicit Fft(unsigned n)
      : in(static_cast<float*>(fftwf_malloc(sizeof(float) * n))),
        out(static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * (n / 2 + 1)))) {
    std::lock_guard lock(PlannerMutex());
    plan = fftwf_plan_dft_r2c_1d(static_cast<int>(n), in, out, FFTW_ESTIMATE);
  }
  Fft(const Fft&) = delete;
  Fft& operator=(const Fft&) = delete;
  ~Fft() {
    {
      std::lock_guard lock(PlannerMutex());
      fftwf_destroy_plan(plan);
    }
    fftwf_free(out);
    fftwf_free(in);
  }
  float* in;
  fftwf_complex* out;
  fftwf_plan plan;
};

BandAnalyser::BandAnalyser(unsigned sampleRate)
    : sampleRate_(std::max(sampleRate, 1u)),
      hop_(std::max(1u, (sampleRate_ + FramesPerSecond / 2) / FramesPerSecond)),
      size_(PowerOfTwoAtLeast(sampleRate_ / 12)),
      levelSpan_(std::clamp(sampleRate_ / 25, 1u, size_)),
      left_(size_),
      right_(size_),
      window_(size_),
      fft_(std::make_unique<Fft>(size_)) {
  for (unsigned i = 0; i < size_; ++i)
    window_[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / size_));
  // Bin i holds i * rate / size Hz. A band narrower than a bin takes the bin nearest its middle;
  // bands above half the sample rate hold nothing.
  const double binHz = double(sampleRate_) / size_;
  const unsigned lastBin = size_ / 2;
  for (int k = 0; k < BandCount; ++k) {
    const double lo = BandEdgeHz(k), hi = BandEdgeHz(k + 1);
    auto first = static_cast<unsigned>(std::ceil(lo / binHz));
    auto last = static_cast<unsigned>(std::ceil(hi / binHz));
    if (first >= last) {
      first = static_cast<unsigned>(std::lround(std::sqrt(lo * hi) / binHz));
      last = first + 1;
    }
    bins_[k] = {std::min(first, lastBin), std::min(last, lastBin)};
  }
}

BandAnalyser::~BandAnalyser() = default;

void BandAnalyser::Push(std::span<const float> interleaved, const std::function<void(const SoundFrame&)>& frame) {
  for (std::size_t i = 0; i + 1 < interleaved.size(); i += 2) {
    left_[write_] = interleaved[i];
    right_[write_] = interleaved[i + 1];
    write_ = (write_ + 1) % size_;
    if (++sinceFrame_ == hop_) {
      sinceFrame_ = 0;
      Analyse();
      if (frame) frame(smooth_);
    }
  }
}

void BandAnalyser::Analyse() {
  raw_.left = ChannelLevel(left_);
  raw_.right = ChannelLevel(right_);
  BandLevels(left_, raw_.leftBands);
  BandLevels(right_, raw_.rightBands);
  smooth_.left = Smooth(smooth_.left, raw_.left);
  smooth_.right = Smooth(smooth_.right, raw_.right);
  for (int k = 0; k < BandCount; ++k) {
    smooth_.leftBands[k] = Smooth(smooth_.leftBands[k], raw_.leftBands[k]);
    smooth_.rightBands[k] = Smooth(smooth_.rightBands[k], raw_.rightBands[k]);
  }
}

// The RMS of the newest samples as the amplitude of a sine of that RMS (x sqrt 2).
float BandAnalyser::ChannelLevel(const std::vector<float>& history) const {
  double sum = 0.0;
  for (unsigned n = 0; n < levelSpan_; ++n) {
    const double s = history[(write_ + size_ - 1 - n) % size_];
    sum += s * s;
  }
  return Normalised(std::sqrt(2.0 * sum / levelSpan_));
}

// A sine of amplitude A puts one-sided power P = 3 N^2 A^2 / 32 into the bins around it through
// a Hann window of N points (Parseval: half of N * sum (A^2/2 * w^2), sum w^2 = 3N/8), so a
// band's amplitude is sqrt(32 P / (3 N^2)).
void BandAnalyser::BandLevels(const std::vector<float>& history, std::array<float, BandCount>& out) {
  for (unsigned i = 0; i < size_; ++i) fft_->in[i] = history[(write_ + i) % size_] * window_[i];
  fftwf_execute(fft_->plan);
  const double scale = 32.0 / (3.0 * double(size_) * size_);
  for (int k = 0; k < BandCount; ++k) {
    double power = 0.0;
    for (unsigned b = bins_[k].first; b < bins_[k].second; ++b)
      power += double(fft_->out[b][0]) * fft_->out[b][0] + double(fft_->out[b][1]) * fft_->out[b][1];
    out[k] = Normalised(std::sqrt(power * scale));
  }
}
