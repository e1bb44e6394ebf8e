#pragma once
// REGEDIT4 text: the file format of `reg export` and `reg import`.
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Oruma]
//   @="default"
//   "Name"="a \"quoted\" \\ string"
//   "Count"=dword:0000001e
//   "Bytes"=hex:01,02,03      (long lines go on after a backslash at the end)
//   "Other"=hex(7):61,00,00
//   "Gone"=-
//
//   [-HKEY_CURRENT_USER\Software\Old]

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace reg {

struct FileValue {
  std::string name;  // empty for the default value
  bool remove = false;
  DWORD type = 0;
  std::vector<BYTE> data;
};

struct FileSection {
  std::string key;  // the full path, beginning with the root name
  bool remove = false;
  std::vector<FileValue> values;
};

// One value line (or lines, for long data) appended to *out; false, with *out as it was, when
// the name holds a line break.
bool AppendValue(std::string_view name, bool remove, DWORD type, std::span<const BYTE> data, std::string* out);
// The text of one section followed by a blank line; nullopt when a name holds a line break,
// which the format cannot carry.
std::optional<std::string> FormatSection(const FileSection& section);
// The same appended to *out; false, with *out as it was, when a name holds a line break.
bool AppendSection(std::string_view key, bool remove, std::span<const FileValue> values, std::string* out);
inline constexpr std::string_view kFileHeader = "REGEDIT4\n\n";

struct ParseResult {
  std::vector<FileSection> sections;
  std::string error;  // "line N: reason" when the text is not a registry file
};
ParseResult ParseRegFile(std::string_view text);

// The physical lines of a registry file, one after another, without their line feeds.
class LineSource {
 public:
  virtual ~LineSource() = default;
  // The next line, valid until the next call; false at the end (or when the source failed).
  virtual bool Next(std::string_view* line) = 0;
  // Bytes not yet given out, as a hint for sizing.
  virtual std::size_t Remaining() const = 0;
};
ParseResult ParseRegLines(LineSource& lines);

}  // namespace reg
