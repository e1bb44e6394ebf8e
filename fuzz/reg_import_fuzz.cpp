// REGEDIT4 import: any bytes either import whole or are refused with a reason, and what
// the reader accepts is written back by the writer so that it reads back the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "commands.h"
#include "fuzz_root.h"
#include "regfile.h"

namespace {

bool SameSections(const reg::ParseResult& a, const reg::ParseResult& b) {
  if (a.sections.size() != b.sections.size()) return false;
  for (std::size_t i = 0; i < a.sections.size(); ++i) {
    const reg::FileSection& x = a.sections[i];
    const reg::FileSection& y = b.sections[i];
    if (x.key != y.key || x.remove != y.remove || x.values.size() != y.values.size()) return false;
    for (std::size_t j = 0; j < x.values.size(); ++j) {
      const reg::FileValue& v = x.values[j];
      const reg::FileValue& w = y.values[j];
      if (v.name != w.name || v.remove != w.remove || (!v.remove && (v.type != w.type || v.data != w.data))) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzRoot root("reg");
  root.RefreshRegistry(512);
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const reg::ParseResult parsed = reg::ParseRegFile(text);
  if (parsed.error.empty()) {
    std::string written(reg::kFileHeader);
    bool writable = true;
    for (const reg::FileSection& section : parsed.sections) {
      auto formatted = reg::FormatSection(section);
      writable = writable && formatted.has_value();
      if (formatted) written += *formatted;
    }
    if (writable && !SameSections(parsed, reg::ParseRegFile(written))) std::abort();
  } else if (!parsed.sections.empty()) {
    std::abort();  // a refused file hands on nothing
  }

  std::string error;
  const bool imported = reg::ImportText(text, &error);
  // Imported without a reason, or refused with one; never refused when the reader took it
  // unless a check of the names (or the registry) said why.
  if (imported != error.empty()) std::abort();
  if (imported && !parsed.error.empty()) std::abort();
  return 0;
}
