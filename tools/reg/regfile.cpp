#include "regfile.h"

#include <algorithm>
#include <cstdio>

#include "win/registry.h"

namespace reg {
namespace {

constexpr std::size_t kHexLineWidth = 76;

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + '"';
}

// A REG_SZ that reads back the same from "..." text: one closing zero, no other zero, no
// line break.
bool IsPlainString(const FileValue& value) {
  if (value.type != REG_SZ || value.data.empty() || value.data.back() != 0) return false;
  std::string_view text(reinterpret_cast<const char*>(value.data.data()), value.data.size() - 1);
  return text.find('\0') == std::string_view::npos && !HasLineBreak(text);
}

std::string FormatValue(const FileValue& value) {
  std::string line = value.name.empty() ? "@=" : Quote(value.name) + "=";
  if (value.remove) return line + "-\n";
  if (IsPlainString(value)) {
    return line + Quote(std::string_view(reinterpret_cast<const char*>(value.data.data()), value.data.size() - 1)) +
           "\n";
  }
  char buffer[32];
  if (value.type == REG_DWORD && value.data.size() == 4) {
    DWORD v = value.data[0] | value.data[1] << 8 | value.data[2] << 16 | static_cast<DWORD>(value.data[3]) << 24;
    std::snprintf(buffer, sizeof buffer, "dword:%08x\n", v);
    return line + buffer;
  }
  if (value.type == REG_BINARY) {
    line += "hex:";
  } else {
    std::snprintf(buffer, sizeof buffer, "hex(%x):", value.type);
    line += buffer;
  }
  // Long data is wrapped as the format allows: a trailing backslash, then an indented line.
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(value.data.size() * 3 + value.data.size() / 24 * 4 + line.size() + 2);
  for (std::size_t i = 0; i < value.data.size(); ++i) {
    const bool last = i + 1 == value.data.size();
    const std::size_t itemLength = last ? 2 : 3;
    if (line.size() + itemLength > kHexLineWidth && line.back() == ',') {
      out += line;
      out += "\\\n";
      line = "  ";
    }
    line += kDigits[value.data[i] >> 4];
    line += kDigits[value.data[i] & 15];
    if (!last) line += ',';
  }
  out += line;
  out += '\n';
  return out;
}

// ---- parsing ----

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  ParseResult Run() {
    ParseResult result;
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
    bool headerSeen = false;
    std::string line;
    while (NextLogicalLine(&line)) {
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
  static std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
  }

  bool NextPhysicalLine(std::string_view* line) {
    if (pos_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    *line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    ++lineNumber_;
    return true;
  }

  // Joins hex data continued with a trailing backslash onto the following lines.
  bool NextLogicalLine(std::string* out) {
    std::string_view line;
    if (!NextPhysicalLine(&line)) return false;
    startLine_ = lineNumber_;
    *out = std::string(Trim(line));
    // Asked once: joining lines never makes a hex line into something else, and asking
    // again for every joined line would cost the length of the whole value each time.
    if (!IsHexValueLine(*out)) return true;
    // Long data may run over many lines: room for the rest of the text at once, instead of
    // copying the growing line over and over.
    if (!out->empty() && out->back() == '\\') out->reserve(out->size() + (text_.size() - pos_));
    while (!out->empty() && out->back() == '\\' && NextPhysicalLine(&line)) {
      out->pop_back();
      *out += Trim(line);
    }
    return true;
  }

  static bool IsHexValueLine(std::string_view line) {
    if (line.empty() || (line.front() != '"' && line.front() != '@')) return false;
    std::size_t eq = line.rfind("=hex");
    return eq != std::string_view::npos && line.find(':', eq) != std::string_view::npos;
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

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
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

  // "01,2,ff" (blanks around items allowed, a trailing comma too), one pass over the text.
  bool ParseHexBytes(std::string_view s, std::vector<BYTE>* out) {
    s = Trim(s);
    out->reserve(out->size() + s.size() / 3 + 1);
    std::size_t i = 0;
    auto skipBlanks = [&] {
      while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    };
    while (true) {
      skipBlanks();
      if (i == s.size()) return true;  // empty data, or after a trailing comma
      int value = 0, digits = 0;
      for (int d; i < s.size() && (d = HexDigit(s[i])) >= 0; ++i, ++digits) value = value << 4 | d;
      skipBlanks();
      if (digits == 0 || digits > 2 || (i < s.size() && s[i] != ',')) return Error("a bad byte in hex data");
      out->push_back(static_cast<BYTE>(value));
      if (i == s.size()) return true;
      ++i;  // the comma
    }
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
      return ParseHexBytes(line.substr(4), &value->data);
    }
    if (line.substr(0, 4) == "hex(") {
      std::size_t close = line.find("):");
      std::uint64_t type = 0;
      if (close == std::string_view::npos || !ParseHexNumber(line.substr(4, close - 4), 8, &type)) {
        return Error("a bad hex(type): prefix");
      }
      value->type = static_cast<DWORD>(type);
      return ParseHexBytes(line.substr(close + 2), &value->data);
    }
    return Error("unknown value data");
  }

  std::string_view text_;
  std::size_t pos_ = 0;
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
    if (HasLineBreak(value.name)) {
      out->resize(start);
      return false;
    }
    *out += FormatValue(value);
  }
  *out += '\n';
  return true;
}

ParseResult ParseRegFile(std::string_view text) { return Parser(text).Run(); }

}  // namespace reg
