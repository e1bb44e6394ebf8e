/*
 * Checks a RIFF WAVE image held in memory and extracts mono or stereo PCM sound of 8 or 16 bits.
 * RiffImageLength validates the header and yields the total length, which ParseWave then uses as
 * the bound while it walks the chunks.
 */
#include <cstring>

#include "layer/sound.h"

namespace layer::sys {
namespace {

std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
bool Is(const std::uint8_t* p, const char (&tag)[5]) { return std::memcmp(p, tag, 4) == 0; }

constexpr std::uint16_t kPcm = 1;

}  // namespace

// Reads 12 bytes at the pointer, so the caller must have that many; zero means unusable.
std::size_t RiffImageLength(const std::uint8_t* header) {
  if (!header || !Is(header, "RIFF") || !Is(header + 8, "WAVE")) return 0;
  // The stored size leaves out the tag and the size field itself: 36 means 44 bytes.
  const std::size_t length = std::size_t{Le32(header + 4)} + 8;
  return length >= 12 && length <= kMaxWaveImage ? length : 0;
}

std::optional<WaveSound> ParseWave(std::span<const std::uint8_t> image) {
  if (image.size() < 12) return std::nullopt;
  const std::size_t length = RiffImageLength(image.data());
  // A truncated image is refused, while bytes after the RIFF length are ignored.
  if (length == 0 || length > image.size()) return std::nullopt;

  std::optional<WaveSound> format;
  std::optional<std::span<const std::uint8_t>> data;
  std::size_t pos = 12;
  while (length - pos >= 8) {
    const std::uint8_t* chunk = image.data() + pos;
    const std::size_t size = Le32(chunk + 4);
    if (size > length - pos - 8) return std::nullopt;  // a chunk reaching past the image
    if (Is(chunk, "fmt ")) {
      if (size < 16 || format) return std::nullopt;
      WaveSound f;
      const std::uint16_t tag = Le16(chunk + 8);
      f.channels = Le16(chunk + 10);
      f.sampleRate = Le32(chunk + 12);
      // Must agree with the other fields: 16-bit stereo needs 4.
      const std::uint16_t blockAlign = Le16(chunk + 20);
      f.bitsPerSample = Le16(chunk + 22);
      if (tag != kPcm || f.channels < 1 || f.channels > 2 || (f.bitsPerSample != 8 && f.bitsPerSample != 16) ||
          f.sampleRate < 1 || f.sampleRate > 192000 || blockAlign != f.BytesPerFrame())
        return std::nullopt;
      format = f;
    } else if (Is(chunk, "data")) {
      if (data) return std::nullopt;
      data = image.subspan(pos + 8, size);
    }
    pos += 8 + size + (size & 1);  // chunks are padded to an even length
    // A last chunk of odd size may lack its padding byte, leaving pos one past length; the
    // unsigned subtraction in the loop condition would then wrap.
    if (pos > length) break;
  }
  if (!format || !data) return std::nullopt;
  // Cuts an incomplete last frame: 10 bytes of 4-byte frames keep 8.
  format->samples = data->first(data->size() - data->size() % format->BytesPerFrame());
  return format;
}

}  // namespace layer::sys
