#include "regfile.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "win/registry.h"

namespace reg {
namespace {

constexpr std::size_t kHexLineWidth = 76;

// (find_first_of with a set would search the set once for every character.)
bool HasLineBreak(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; });
}

// A REG_SZ that reads back the same from "..." text: one closing zero, no other zero, no
// line break.
bool IsPlainString(DWORD type, std::span<const BYTE> data) {
  if (type != REG_SZ || data.empty() || data.back() != 0) return false;
  std::string_view text(reinterpret_cast<const char*>(data.data()), data.size() - 1);
  return text.find('\0') == std::string_view::npos && !HasLineBreak(text);
}

constexpr char kDigits[] = "0123456789abcdef";

// Long data is wrapped as the format allows: a trailing backslash, then an indented line.
void AppendHex(std::span<const BYTE> data, std::size_t lineLength, std::string* out) {
  out->reserve(out->size() + data.size() * 3 + data.size() / 24 * 4 + 2);
  bool itemOnLine = false;  // a line is only broken after a comma
  for (std::size_t i = 0; i < data.size(); ++i) {
    const bool last = i + 1 == data.size();
    if (lineLength + (last ? 2 : 3) > kHexLineWidth && itemOnLine) {
      *out += "\\\n  ";
      lineLength = 2;
    }
    itemOnLine = true;
    const char item[3] = {kDigits[data[i] >> 4], kDigits[data[i] & 15], ','};
    out->append(item, last ? 2 : 3);
    lineLength += last ? 2 : 3;
  }
  *out += '\n';
}

void AppendQuoted(std::string_view s, std::string* out) {
  *out += '"';
  std::size_t plain = 0;  // characters since the last escaped one, appended together
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' && s[i] != '"') continue;
    out->append(s.data() + plain, i - plain);
    *out += '\\';
    plain = i;
  }
  out->append(s.data() + plain, s.size() - plain);
  *out += '"';
}

}  // namespace

bool AppendValue(std::string_view name, bool remove, DWORD type, std::span<const BYTE> data, std::string* out) {
  if (HasLineBreak(name)) return false;
  const std::size_t start = out->size();
  if (name.empty()) {
    *out += "@=";
  } else {
    AppendQuoted(name, out);
    *out += '=';
  }
  if (remove) {
    *out += "-\n";
    return true;
  }
  if (IsPlainString(type, data)) {
    AppendQuoted(std::string_view(reinterpret_cast<const char*>(data.data()), data.size() - 1), out);
    *out += '\n';
    return true;
  }
  char buffer[32];
  char* end = buffer;
  if (type == REG_DWORD && data.size() == 4) {
    const DWORD v = data[0] | data[1] << 8 | data[2] << 16 | static_cast<DWORD>(data[3]) << 24;
    *out += "dword:";
    for (int shift = 28; shift >= 0; shift -= 4) *end++ = kDigits[(v >> shift) & 15];
    out->append(buffer, end);
    *out += '\n';
    return true;
  }
  if (type == REG_BINARY) {
    *out += "hex:";
  } else {
    *out += "hex(";
    end = std::to_chars(buffer, buffer + sizeof buffer, type, 16).ptr;
    out->append(buffer, end);
    *out += "):";
  }
  AppendHex(data, out->size() - start, out);
  return true;
}

namespace {

// ---- parsing ----

// The value of a hexadecimal digit; -1 for any other character.
constexpr std::array<signed char, 256> kHexValue = [] {
  std::array<signed char, 256> table{};
  table.fill(-1);
  for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<signed char>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) table[c] = static_cast<signed char>(c - 'a' + 10);
  for (int c = 'A'; c <= 'F'; ++c) table[c] = static_cast<signed char>(c - 'A' + 10);
  return table;
}();

int HexDigit(char c) { return kHexValue[static_cast<unsigned char>(c)]; }

// Hex data, "01,2,ff" with blanks around items and a trailing comma allowed, read piece by
// piece as it is continued over lines: the pieces read as the one text they join to.
class HexBytes {
 public:
  explicit HexBytes(std::vector<BYTE>* out) : out_(out) {}

  bool Feed(std::string_view piece) {
    const char* p = piece.data();
    const char* const end = p + piece.size();
    while (p < end) {
      if (state_ == kItem) {
        // Data as it is written: two digits and a comma, without blanks.
        while (end - p >= 3 && p[2] == ',') {
          const int high = HexDigit(p[0]), low = HexDigit(p[1]);
          if ((high | low) < 0) break;
          out_->push_back(static_cast<BYTE>(high << 4 | low));
          p += 3;
        }
        if (p == end) break;
      }
      const char c = *p++;
      const int digit = HexDigit(c);
      const bool blank = c == ' ' || c == '\t';
      switch (state_) {
        case kItem:
          if (blank) break;
          if (digit < 0) return false;
          value_ = digit;
          digits_ = 1;
          state_ = kInDigits;
          break;
        case kInDigits:
          if (digit >= 0) {
            if (++digits_ > 2) return false;
            value_ = value_ << 4 | digit;
            break;
          }
          if (blank) {
            state_ = kAfterItem;
            break;
          }
          [[fallthrough]];
        case kAfterItem:
          if (blank) break;
          if (c != ',') return false;
          out_->push_back(static_cast<BYTE>(value_));
          state_ = kItem;
          break;
      }
    }
    return true;
  }

  // The end of the data: empty, after a trailing comma or after an item.
  void Finish() {
    if (state_ != kItem) out_->push_back(static_cast<BYTE>(value_));
    state_ = kItem;
  }

 private:
  enum State { kItem, kInDigits, kAfterItem };
  std::vector<BYTE>* out_;
  State state_ = kItem;
  int value_ = 0;
  int digits_ = 0;
};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A line source over text held in memory.
class TextLines : public LineSource {
 public:
  explicit TextLines(std::string_view text) : text_(text) {}
  bool Next(std::string_view* line) override {
    if (pos_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    *line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    return true;
  }
  std::size_t Remaining() const override { return pos_ < text_.size() ? text_.size() - pos_ : 0; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

class Parser {
 public:
  explicit Parser(LineSource& lines) : lines_(lines) {}

  ParseResult Run() {
    bool headerSeen = false;
    std::string_view line;
    while (NextLine(&line)) {
      startLine_ = lineNumber_;
      std::string_view l = Trim(line);
      if (l.empty() || l.front() == ';') continue;
      if (!headerSeen) {
        if (l != "REGEDIT4" && l != "Windows Registry Editor Version 5.00") return Fail("not a REGEDIT4 file");
        headerSeen = true;
        continue;
      }
      if (l.front() == '[') {
        if (l.back() != ']' || l.size() < 3) return Fail("a key line must end with ]");
        FileSection section;
        std::string_view key = l.substr(1, l.size() - 2);
        if (key.front() == '-') {
          section.remove = true;
          key.remove_prefix(1);
        }
        if (key.empty()) return Fail("empty key name");
        // A NUL would cut the name short when it is handed on, and so name another key.
        if (key.find('\0') != std::string_view::npos) return Fail("a NUL character in a key name");
        section.key = std::string(key);
        result_.sections.push_back(std::move(section));
        continue;
      }
      if (result_.sections.empty()) return Fail("a value before the first key");
      if (result_.sections.back().remove) return Fail("a value under a key being deleted");
      FileValue value;
      if (!ParseValue(l, &value)) return Fail(error_);
      result_.sections.back().values.push_back(std::move(value));
    }
    if (!headerSeen) return Fail("not a REGEDIT4 file");
    return std::move(result_);
  }

 private:
  bool NextLine(std::string_view* line) {
    if (!lines_.Next(line)) return false;
    if (++lineNumber_ == 1 && line->substr(0, 3) == "\xEF\xBB\xBF") line->remove_prefix(3);
    return true;
  }

  bool Error(std::string message) {
    error_ = std::move(message);
    return false;
  }

  ParseResult Fail(const std::string& message) {
    ParseResult failed;
    failed.error = "line " + std::to_string(std::max(startLine_, 1)) + ": " + message;
    return failed;
  }

  // Reads a quoted string at the front of `s` (escapes \\ and \"), leaving `s` after it.
  bool ParseQuoted(std::string_view* s, std::string* out) {
    if (s->empty() || s->front() != '"') return Error("expected a quoted string");
    for (std::size_t i = 1; i < s->size(); ++i) {
      char c = (*s)[i];
      if (c == '"') {
        s->remove_prefix(i + 1);
        return true;
      }
      if (c == '\\' && i + 1 < s->size() && ((*s)[i + 1] == '\\' || (*s)[i + 1] == '"')) c = (*s)[++i];
      *out += c;
    }
    return Error("a string without its closing quote");
  }

  bool ParseHexNumber(std::string_view s, std::size_t maxDigits, std::uint64_t* out) {
    s = Trim(s);
    if (s.empty() || s.size() > maxDigits) return Error("a bad hexadecimal number");
    std::uint64_t v = 0;
    for (char c : s) {
      int d = HexDigit(c);
      if (d < 0) return Error("a bad hexadecimal number");
      v = v << 4 | static_cast<unsigned>(d);
    }
    *out = v;
    return true;
  }

  // Hex data from `first` on, continued over the following lines while a line ends with a
  // backslash. Each line is read where it stands: nothing is joined or copied first.
  bool ParseHexData(std::string_view first, std::vector<BYTE>* out) {
    auto cutContinuation = [](std::string_view* piece) {
      const bool continued = !piece->empty() && piece->back() == '\\';
      if (continued) piece->remove_suffix(1);
      return continued;
    };
    std::string_view piece = first;
    bool continued = cutContinuation(&piece);
    // Long data may run to the end of the text: room for that at once, instead of growing
    // the data over and over; what is left over is given back below.
    out->reserve((continued ? lines_.Remaining() : 0) / 3 + piece.size() / 3 + 1);
    HexBytes bytes(out);
    if (!bytes.Feed(piece)) return Error("a bad byte in hex data");
    while (continued) {
      // A backslash at the very end continues into nothing.
      if (!NextLine(&piece)) return Error("a bad byte in hex data");
      piece = Trim(piece);
      continued = cutContinuation(&piece);
      if (!bytes.Feed(piece)) return Error("a bad byte in hex data");
    }
    bytes.Finish();
    if (out->capacity() > 2 * out->size() + 64) out->shrink_to_fit();
    return true;
  }

  bool ParseValue(std::string_view line, FileValue* value) {
    if (line.front() == '@') {
      line.remove_prefix(1);
    } else if (!ParseQuoted(&line, &value->name)) {
      return false;
    } else if (value->name.find('\0') != std::string::npos) {
      return Error("a NUL character in a value name");
    }
    line = Trim(line);
    if (line.empty() || line.front() != '=') return Error("expected = after the value name");
    line = Trim(line.substr(1));
    if (line == "-") {
      value->remove = true;
      return true;
    }
    if (!line.empty() && line.front() == '"') {
      std::string text;
      if (!ParseQuoted(&line, &text)) return false;
      if (!Trim(line).empty()) return Error("text after the closing quote");
      value->type = REG_SZ;
      value->data.assign(text.begin(), text.end());
      value->data.push_back(0);
      return true;
    }
    if (line.substr(0, 6) == "dword:") {
      std::uint64_t v = 0;
      if (!ParseHexNumber(line.substr(6), 8, &v)) return false;
      value->type = REG_DWORD;
      for (int i = 0; i < 4; ++i) value->data.push_back(static_cast<BYTE>(v >> (8 * i)));
      return true;
    }
    if (line.substr(0, 4) == "hex:") {
      value->type = REG_BINARY;
      return ParseHexData(line.substr(4), &value->data);
    }
    if (line.substr(0, 4) == "hex(") {
      std::size_t close = line.find("):");
      std::uint64_t type = 0;
      if (close == std::string_view::npos || !ParseHexNumber(line.substr(4, close - 4), 8, &type)) {
        return Error("a bad hex(type): prefix");
      }
      value->type = static_cast<DWORD>(type);
      return ParseHexData(line.substr(close + 2), &value->data);
    }
    return Error("unknown value data");
  }

  LineSource& lines_;
  int lineNumber_ = 0;
  int startLine_ = 0;
  std::string error_;
  ParseResult result_;
};

}  // namespace

std::optional<std::string> FormatSection(const FileSection& section) {
  std::string out;
  if (!AppendSection(section.key, section.remove, section.values, &out)) return std::nullopt;
  return out;
}

bool AppendSection(std::string_view key, bool remove, std::span<const FileValue> values, std::string* out) {
  if (HasLineBreak(key)) return false;
  const std::size_t start = out->size();
  *out += '[';
  if (remove) *out += '-';
  *out += key;
  *out += "]\n";
  for (const FileValue& value : values) {
    if (!AppendValue(value.name, value.remove, value.type, value.data, out)) {
      out->resize(start);
      return false;
    }
  }
  *out += '\n';
  return true;
}

ParseResult ParseRegFile(std::string_view text) {
  TextLines lines(text);
  return ParseRegLines(lines);
}

ParseResult ParseRegLines(LineSource& lines) { return Parser(lines).Run(); }

}  // namespace reg
