// A media player's title, artist and album, whatever their length and bytes: SoundLink writes
// them into the shared block cut to 63 characters, the saver reads back exactly that, and the
// serial changes only when a line does.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "analyser_block.h"
#include "fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzRoot root("titles");
  static std::unique_ptr<AnalyserBlock> block = [] {
    std::string error;
    auto opened = AnalyserBlock::Open(&error);
    if (!opened) std::abort();
    return opened;
  }();
  // The three lines are the input split at its first two '|' bytes.
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t a = input.find('|');
  const std::size_t b = a == std::string_view::npos ? a : input.find('|', a + 1);
  InfoLines lines;
  lines.line1 = std::string(input.substr(0, a));
  if (a != std::string_view::npos)
    lines.line2 = std::string(input.substr(a + 1, b == std::string_view::npos ? b : b - a - 1));
  if (b != std::string_view::npos) lines.line3 = std::string(input.substr(b + 1));

  block->SetInfo(lines);
  const struct {
    BlockText field;
    const std::string* text;
  } fields[] = {{infoLine1, &lines.line1}, {infoLine2, &lines.line2}, {infoLine3, &lines.line3}};
  for (const auto& f : fields) {
    char got[InfoLineSize];
    GetText(block->get(), f.field, got);
    // What a C string of the line holds, cut to 63 characters.
    const std::string want = std::string(f.text->c_str()).substr(0, InfoLineSize - 1);
    if (want != got) std::abort();
  }
  // Writing the same lines again changes nothing.
  const auto serialAfter = Get(block->get(), infoSerial);
  block->SetInfo(lines);
  if (Get(block->get(), infoSerial) != serialAfter) std::abort();
  return 0;
}
