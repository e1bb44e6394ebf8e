// The wave makers the colour tables are built from.

#include <cstring>

#include "runtime/palette_engine.h"
#include "win/crt.h"

namespace {
// Fills or reshapes buffers of WaveSamples 16-bit samples. RoughenWave needs an already filled
// wave; the other makers overwrite theirs, and the random ones finish with repeated SmoothWave
// passes.
constexpr int WavePeak = 16383;
}

// The end samples stay unchanged. 0, 90, 0, 0 becomes 0, 30, 10, 0.
void SmoothWave(std::int16_t* wave) {
  // In place and left to right: each sample sees its left neighbour already smoothed.
  for (int i = 1; i < WaveSamples - 1; ++i)
    wave[i] = static_cast<std::int16_t>((wave[i - 1] + wave[i] + wave[i + 1]) / 3);
}

void MakeTriangleWave(std::int16_t* wave) {
  int v = 0;
  int step = 31;
  for (int i = 0; i < WaveSamples; ++i) {
    wave[i] = static_cast<std::int16_t>(v);
    v += step;
    // Clamping before the turn puts the next sample inside the limit, so the step flips once:
    // 16368, 16383, 16352.
    if (v >= WavePeak) {
      v = WavePeak;
      step = -step;
    }
    if (v <= -WavePeak) {
      v = -WavePeak;
      step = -step;
    }
  }
}

void MakeRandomWalkWave(std::int16_t* wave) {
  int v = 0;
  int step = (crt::rand() & 255) - 128;
  for (int i = 0; i < WaveSamples; ++i) {
    wave[i] = static_cast<std::int16_t>(v);
    v += step;
    if (v >= WavePeak) {
      v = WavePeak;
      // The new slope, -128 to -255, always leads away from the limit.
      step = -128 - (crt::rand() & 127);
    } else if (v <= -WavePeak) {
      v = -WavePeak;
      step = (crt::rand() & 127) + 128;
    }
  }
  for (int pass = 0; pass < 60; ++pass) SmoothWave(wave);
}

void CopySineWave(std::int16_t* wave) { std::memcpy(wave, SineTable, sizeof SineTable); }

void RoughenWave(std::int16_t* wave) {
  const int spikes = crt::rand() % 85 + 32;
  const int passes = crt::rand() % 48 + 48;
  for (int n = 0; n < spikes; ++n) {
    // Gives 32 to 2015, keeping the three-sample spike clear of the ends.
    const int p = crt::rand() % 1984 + 32;
    const int sign = (crt::rand() & 1) != 0 ? -1 : 1;
    const auto value = static_cast<std::int16_t>(sign * (crt::rand() % WavePeak));
    wave[p - 1] = wave[p] = wave[p + 1] = value;
  }
  for (int pass = 0; pass < passes; ++pass) SmoothWave(wave);
}
