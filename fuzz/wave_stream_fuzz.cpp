// SoundLink's WAVE input: any bytes are refused with a reason or read to their end, every
// sample within full scale, and never more frames than the data holds.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_root.h"
#include "wave_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzRoot root("wave");
  static const std::string file = (root.dir / "input.wav").string();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::string error;
  auto stream = WaveStream::Open(file, &error);
  if (!stream) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (stream->SampleRate() == 0) std::abort();
  std::vector<float> frames(2 * 333);
  std::size_t total = 0;
  for (;;) {
    const std::size_t got = stream->Read(frames);
    if (got > frames.size() / 2) std::abort();
    for (std::size_t i = 0; i < 2 * got; ++i)
      if (!(std::fabs(frames[i]) <= 1.0f)) std::abort();
    total += got;
    if (got < frames.size() / 2) break;
  }
  // Every frame holds at least one byte of the input.
  if (total > size) std::abort();
  return 0;
}
