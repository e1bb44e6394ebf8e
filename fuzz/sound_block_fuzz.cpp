// The shared sound block as another process may leave it: any 510 bytes are read without
// undefined behaviour (fields of any float, NaN and infinities included, for any stored range
// and sense), and
// the info lines end within their 64 bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runtime/sound_link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < SoundBlockSize) return 0;
  alignas(8) static unsigned char bytes[SoundBlockSize];
  std::memcpy(bytes, data, SoundBlockSize);
  SoundBlock = reinterpret_cast<SharedSoundBlock*>(bytes);

  // The range and sense a control asks with, stored numbers: data after the block picks them.
  float lo = 0, hi = 100, sense = 7;
  if (size >= SoundBlockSize + 12) {
    std::int32_t stored[3];
    std::memcpy(stored, data + SoundBlockSize, sizeof stored);
    lo = static_cast<float>(stored[0]);
    hi = static_cast<float>(stored[1]);
    sense = static_cast<float>(stored[2]);
  }
  for (int source = 0; source < SourceCount; ++source) {
    TruncateLevel(SoundLevel(source));
    float state = 0;
    for (int step = 0; step < 3; ++step) TruncateLevel(EvaluateSource(source, &state, sense, lo, hi));
    ControlIsLive(source);
    PaletteSourceIsLive(source);
  }
  AnalyserRunning();
  for (BlockText line : {infoLine1, infoLine2, infoLine3}) {
    char text[InfoLineSize];
    GetText(SoundBlock, line, text);
    if (std::memchr(text, '\0', sizeof text) == nullptr) std::abort();
  }
  SoundBlock = nullptr;
  return 0;
}
