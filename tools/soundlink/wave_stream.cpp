/*
 * Decodes RIFF WAVE sound into interleaved stereo floats within -1..1, moving strictly forward so
 * that a pipe on standard input works like a file. Open walks the chunks up to the start of the
 * data and hands out a stream only if the format is one it can decode. Read then continues from
 * that position, relying on the channel count, sample size and remaining length the header left
 * behind.
 */
#include "wave_stream.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;
constexpr std::uint16_t kExtensible = 0xFFFE;
constexpr unsigned kMaxChannels = 16;
constexpr unsigned kMaxRate = 384000;

// The bytes are widened to unsigned before shifting, so a high top byte cannot run into an int's
// sign bit. Bytes 44 AC 00 00 (hex) give 44100.
std::uint32_t Le32(const std::uint8_t* p) {
  return p[0] | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
         static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
bool Is(const std::uint8_t* p, const char (&tag)[5]) { return std::memcmp(p, tag, 4) == 0; }

}  // namespace

std::unique_ptr<WaveStream> WaveStream::Open(const std::string& path, std::string* error) {
  std::unique_ptr<WaveStream> stream(new WaveStream);
  if (path == "-") {
    stream->file_ = stdin;
  } else {
    stream->file_ = std::fopen(path.c_str(), "rb");
    // Ownership is noted only for a file opened here, so the destructor leaves standard input open
    // and does not close a null handle.
    stream->ownsFile_ = stream->file_ != nullptr;
    if (stream->file_ == nullptr) {
      *error = "cannot open " + path + ": " + std::strerror(errno);
      return nullptr;
    }
  }
  if (!stream->ReadHeader(error)) return nullptr;
  return stream;
}

WaveStream::~WaveStream() {
  if (ownsFile_) std::fclose(file_);
}

// Reads and discards instead of seeking, since a pipe cannot seek; 10000 bytes go as 4096, 4096
// and 1808. False means the input ended first.
bool WaveStream::Skip(std::uint64_t bytes) {
  std::uint8_t scratch[4096];
  while (bytes > 0) {
    const std::size_t n = bytes < sizeof scratch ? static_cast<std::size_t>(bytes) : sizeof scratch;
    if (std::fread(scratch, 1, n, file_) != n) return false;
    bytes -= n;
  }
  return true;
}

bool WaveStream::ReadHeader(std::string* error) {
  std::uint8_t riff[12];
  if (std::fread(riff, 1, sizeof riff, file_) != sizeof riff || !Is(riff, "RIFF") || !Is(riff + 8, "WAVE")) {
    *error = "not a WAVE file";
    return false;
  }
  bool haveFormat = false;
  for (;;) {
    std::uint8_t chunk[8];
    if (std::fread(chunk, 1, sizeof chunk, file_) != sizeof chunk) {
      *error = haveFormat ? "the WAVE file has no data" : "the WAVE file has no format";
      return false;
    }
    const std::uint32_t size = Le32(chunk + 4);
    if (Is(chunk, "fmt ")) {
      std::uint8_t fmt[40] = {};
      if (size < 16 || haveFormat) {
        *error = "the WAVE format is malformed";
        return false;
      }
      const std::uint32_t kept = size < sizeof fmt ? size : sizeof fmt;
      // Whatever exceeds the 40 bytes kept is skipped, plus the pad byte that follows an odd-sized
      // chunk and is not counted in its size.
      if (std::fread(fmt, 1, kept, file_) != kept || !Skip(size - kept + (size & 1))) {
        *error = "the WAVE format is cut short";
        return false;
      }
      std::uint16_t tag = Le16(fmt);
      channels_ = Le16(fmt + 2);
      rate_ = Le32(fmt + 4);
      const unsigned blockAlign = Le16(fmt + 12);
      const unsigned bits = Le16(fmt + 14);
      // An extensible chunk too short to hold a sub-format gets tag 0, which the check below
      // rejects.
      if (tag == kExtensible) tag = size >= 40 ? Le16(fmt + 24) : 0;  // the sub-format's first two bytes
      float_ = tag == kFloat;
      bytesPerSample_ = bits / 8;
      const bool bitsOk =
          float_ ? (bits == 32 || bits == 64) : (tag == kPcm && bits % 8 == 0 && bits >= 8 && bits <= 32);
      // Read steps through the data by channels times sample bytes, so the block size must agree:
      // 16-bit stereo needs 2 * 2 = 4. These limits also keep its divisor above zero.
      if (!bitsOk || channels_ < 1 || channels_ > kMaxChannels || rate_ < 1 || rate_ > kMaxRate ||
          blockAlign != channels_ * bytesPerSample_) {
        *error = "the WAVE data is not PCM or float of a kind this program reads";
        return false;
      }
      haveFormat = true;
    } else if (Is(chunk, "data")) {
      if (!haveFormat) {
        *error = "the WAVE data comes before its format";
        return false;
      }
      // A size of 0 or all ones is taken as unknown, as from a writer that could not go back to
      // fill it in; Read then runs to the end of the input.
      dataUnbounded_ = size == 0 || size == std::numeric_limits<std::uint32_t>::max();
      dataLeft_ = size;
      return true;
    } else if (!Skip(std::uint64_t{size} + (size & 1))) {
      *error = "the WAVE file is cut short";
      return false;
    }
  }
}

float WaveStream::Sample(const std::uint8_t* p) const {
  if (float_) {
    double v;  // little-endian, as the host
    if (bytesPerSample_ == 4) {
      float f;
      std::memcpy(&f, p, 4);
      v = f;
    } else {
      std::memcpy(&v, p, 8);
    }
    // NaN and infinities become silence, so they cannot spread through the analysis.
    return std::isfinite(v) ? static_cast<float>(std::clamp(v, -1.0, 1.0)) : 0.0f;  // full scale at most
  }
  switch (bytesPerSample_) {
    // 8-bit samples are unsigned around 128: 0 gives -1 and 128 gives 0.
    case 1: return static_cast<float>(static_cast<int>(p[0]) - 128) / 128.0f;
    case 2: return static_cast<std::int16_t>(Le16(p)) / 32768.0f;
    // The three bytes fill the top of a 32-bit word, which puts their sign bit in place: 00 00 40
    // (hex) becomes 0x40000000, or 0.5.
    case 3: {
      const auto v =
          static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 | static_cast<std::uint32_t>(p[1]) << 16 |
                                    static_cast<std::uint32_t>(p[2]) << 24);
      return static_cast<float>(v / 2147483648.0);
    }
    default: return static_cast<float>(static_cast<std::int32_t>(Le32(p)) / 2147483648.0);
  }
}

// Returns the stereo frames written, fewer than asked near the end and 0 when nothing is left.
std::size_t WaveStream::Read(std::span<float> interleaved) {
  const std::size_t frameBytes = std::size_t{channels_} * bytesPerSample_;
  std::size_t want = interleaved.size() / 2;
  // The division drops a trailing partial frame: 10 bytes left at 4 a frame allow 2 frames.
  if (!dataUnbounded_) want = std::min<std::uint64_t>(want, dataLeft_ / frameBytes);
  buffer_.resize(want * frameBytes);
  const std::size_t frames = std::fread(buffer_.data(), frameBytes, want, file_);
  if (!dataUnbounded_) dataLeft_ -= frames * frameBytes;
  for (std::size_t f = 0; f < frames; ++f) {
    const std::uint8_t* p = buffer_.data() + f * frameBytes;
    const float left = Sample(p);
    interleaved[2 * f] = left;
    // Mono is doubled onto both sides; channels past the second are ignored.
    interleaved[2 * f + 1] = channels_ > 1 ? Sample(p + bytesPerSample_) : left;
  }
  return frames;
}
