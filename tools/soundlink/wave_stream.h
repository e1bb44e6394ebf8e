#pragma once
// A WAVE file or standard input read as a stream of stereo float samples.
//
// Read: PCM of 8, 16, 24 or 32 bits and IEEE float of 32 or 64 bits, plain or in the
// extensible format, 1 to 16 channels (the first is left, the second right; one channel feeds
// both). The RIFF length is not trusted (streams write a placeholder); a data chunk of unknown
// length (0 or 0xFFFFFFFF) lasts until the end of the input.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

class WaveStream {
 public:
  // `path` "-" is standard input. Null, with the reason in `error`, when the input cannot be
  // opened or is not a WAVE stream of a kind listed above.
  static std::unique_ptr<WaveStream> Open(const std::string& path, std::string* error);
  WaveStream(const WaveStream&) = delete;
  WaveStream& operator=(const WaveStream&) = delete;
  ~WaveStream();

  unsigned SampleRate() const { return rate_; }
  // Fills `interleaved` with whole stereo frames and returns how many frames it read; fewer
  // than asked only at the end of the input.
  std::size_t Read(std::span<float> interleaved);

 private:
  WaveStream() = default;
  bool ReadHeader(std::string* error);
  bool Skip(std::uint64_t bytes);
  float Sample(const std::uint8_t* p) const;

  std::FILE* file_ = nullptr;
  bool ownsFile_ = false;
  unsigned rate_ = 0;
  unsigned channels_ = 0;
  unsigned bytesPerSample_ = 0;
  bool float_ = false;
  std::uint64_t dataLeft_ = 0;  // bytes of the data chunk not read yet
  bool dataUnbounded_ = false;
  std::vector<std::uint8_t> buffer_;
};
