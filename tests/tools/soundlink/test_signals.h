#pragma once
// Test signals as interleaved stereo float samples, and WAVE files made of them.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <vector>

using Samples = std::vector<float>;

// `seconds` of sound whose left and right sample at time t are given.
inline Samples Generate(unsigned rate, double seconds, const std::function<void(double t, float& l, float& r)>& at) {
  const auto frames = static_cast<std::size_t>(rate * seconds);
  Samples out(2 * frames);
  for (std::size_t i = 0; i < frames; ++i) at(double(i) / rate, out[2 * i], out[2 * i + 1]);
  return out;
}

inline Samples Sine(unsigned rate, double seconds, double hz, float amplitude = 0.5f) {
  return Generate(rate, seconds, [&](double t, float& l, float& r) {
    l = r = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * t));
  });
}

// A 16-bit PCM stereo WAVE file; `unknownLength` writes the stream placeholder 0xFFFFFFFF as
// the data chunk's length, as a program piping WAVE does.
inline void WriteWave(const std::filesystem::path& path, unsigned rate, const Samples& samples,
                      bool unknownLength = false) {
  std::vector<std::uint8_t> b;
  const auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  const auto u16 = [&](std::uint32_t v) {
    for (int i = 0; i < 2; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  const auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  tag("RIFF");
  u32(unknownLength ? 0xFFFFFFFFu : 36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);
  u16(2);
  u32(rate);
  u32(rate * 4);
  u16(4);
  u16(16);
  tag("data");
  u32(unknownLength ? 0xFFFFFFFFu : dataBytes);
  for (float s : samples)
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767))));
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}
