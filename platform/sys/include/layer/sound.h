#pragma once
// WAVE images and the audio output behind sndPlaySoundA (win/sound.h).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace layer::sys {

struct WaveSound {
  std::uint32_t sampleRate = 0;
  std::uint16_t channels = 0;
  std::uint16_t bitsPerSample = 0;        // 8 (unsigned) or 16 (signed)
  std::span<const std::uint8_t> samples;  // whole frames only, inside the parsed image

  std::uint32_t BytesPerFrame() const { return channels * (bitsPerSample / 8u); }
  double Seconds() const { return static_cast<double>(samples.size()) / BytesPerFrame() / sampleRate; }
};

// Largest WAVE image accepted (64 MiB): a bigger RIFF length is taken as garbage.
inline constexpr std::size_t kMaxWaveImage = std::size_t{64} << 20;

// Parses a RIFF WAVE image, checking every size and field: PCM, 1 or 2 channels, 8 or 16
// bits, a sample rate of 1 Hz to 192 kHz, a consistent block alignment, and every chunk inside
// the image. nullopt for anything else.
std::optional<WaveSound> ParseWave(std::span<const std::uint8_t> image);

// The length of the RIFF WAVE image whose 12-byte header starts at `header` (8 + its RIFF
// length), or 0 when the header is not RIFF WAVE or the length is implausible.
std::size_t RiffImageLength(const std::uint8_t* header);

// True when the machine has an audio output device.
bool HasAudioOutput();

}  // namespace layer::sys
