// make_sample_avd FILE [COUNT [SEED]]: writes a sample CD catalogue of COUNT CDs (default 12).

#include <cstdio>
#include <cstdlib>
#include <string>

#include "avd_writer.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: make_sample_avd FILE [COUNT [SEED]]\n");
    return 2;
  }
  // Text without digits reads as 0, so such a COUNT gives a catalogue with a header and no
  // records.
  unsigned long count = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 12;
  unsigned long seed = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1;
  // Checked before the cast to 32 bits, which could turn a huge number into a small one. The limit
  // is the one the viewer accepts.
  if (count > 65536) {
    std::fprintf(stderr, "make_sample_avd: at most 65536 CDs\n");
    return 2;
  }
  avdsample::Bytes bytes =
      avdsample::SampleCatalogue(static_cast<std::uint32_t>(count), static_cast<std::uint32_t>(seed));
  if (!avdsample::WriteWholeFile(argv[1], bytes)) {
    std::fprintf(stderr, "make_sample_avd: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
