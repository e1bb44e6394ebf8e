/*
 * Converts registry data between typed bytes and command-line text, in both directions. DataText
 * turns bytes into text by type and falls back to plain hexadecimal when the size does not suit
 * the type. EncodeData goes the other way: numbers pass through ParseNumber, and types without a
 * text form of their own go through ParseHexData, so bad input comes back as nullopt. Nothing is
 * kept between calls.
 */
#include "valuetext.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "win/registry.h"

namespace reg {
namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // The sizes must be compared first, because std::equal reads as many characters from b as a has.
  // Only ASCII letters are folded, whatever the locale.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

std::string Hex(const std::vector<BYTE>& data) {
  std::string out;
  char buffer[4];
  for (BYTE b : data) {
    std::snprintf(buffer, sizeof buffer, "%02X", b);
    out += buffer;
  }
  return out;
}

std::uint64_t LittleEndian(const std::vector<BYTE>& data) {
  std::uint64_t v = 0;
  // Runs from the last byte to the first, so 1E 00 00 00 gives 0x1e. More than eight bytes would
  // push the high ones out; DataText checks the size before calling.
  for (std::size_t i = data.size(); i-- > 0;) v = v << 8 | data[i];
  return v;
}

std::optional<std::uint64_t> ParseNumber(const std::string& text, std::uint64_t max) {
  // strtoull would accept a leading sign and turn -1 into the largest value.
  if (text.empty() || text[0] == '-' || text[0] == '+') return std::nullopt;
  // A lone "0x" is too short to count as hexadecimal; it is read as decimal, stops at the x and is
  // refused. A leading zero does not mean octal: "010" is ten.
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  // strtoull sets errno on overflow but does not clear it on success, so an older error would look
  // like a failure.
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
  if (errno != 0 || *end != '\0' || end == text.c_str() + (hex ? 2 : 0) || v > max) return std::nullopt;
  return v;
}

std::optional<std::vector<BYTE>> ParseHexData(const std::string& text) {
  // Each byte needs two digits. Empty text passes and gives empty data, not nullopt.
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<BYTE> data;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    auto byte = ParseNumber("0x" + text.substr(i, 2), 0xff);
    // The "0x" put in front hides the pair's first character from ParseNumber's sign check, and
    // strtoull skips blanks and signs, so "+5" would otherwise read as 5.
    if (!byte || text[i] == '+' || text[i] == '-' || text[i] == ' ') return std::nullopt;
    data.push_back(static_cast<BYTE>(*byte));
  }
  return data;
}

}  // namespace

std::string TypeName(DWORD type) {
  static const char* const names[] = {"REG_NONE",
                                      "REG_SZ",
                                      "REG_EXPAND_SZ",
                                      "REG_BINARY",
                                      "REG_DWORD",
                                      "REG_DWORD_BIG_ENDIAN",
                                      "REG_LINK",
                                      "REG_MULTI_SZ",
                                      "REG_RESOURCE_LIST",
                                      "REG_FULL_RESOURCE_DESCRIPTOR",
                                      "REG_RESOURCE_REQUIREMENTS_LIST",
                                      "REG_QWORD"};
  // The type code is the index, so the order of the table matters. Codes from 12 up are printed as
  // numbers, 12 as "0xc".
  if (type < std::size(names)) return names[type];
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%x", type);
  return buffer;
}

std::optional<DWORD> ParseTypeName(std::string_view name) {
  // Searches through TypeName, so both directions share one table; the loop's bound has to match
  // its last entry. Numeric forms such as "0xc" are not recognised.
  for (DWORD type = 0; type <= kRegQword; ++type) {
    if (EqualsNoCase(name, TypeName(type))) return type;
  }
  return std::nullopt;
}

std::string DataText(const FileValue& value) {
  const auto* chars = reinterpret_cast<const char*>(value.data.data());
  char buffer[32];
  switch (value.type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
      std::string_view text(chars, value.data.size());
      // Text ends at the first zero byte. Without one, find returns npos and substr takes
      // everything.
      return std::string(text.substr(0, text.find('\0')));
    }
    case REG_MULTI_SZ: {
      std::string out;
      std::string_view rest(chars, value.data.size());
      // An empty item closes the list, so bytes after it are not shown.
      while (!rest.empty() && rest.front() != '\0') {
        std::size_t end = rest.find('\0');
        // Items are joined by two visible characters, a backslash and the digit 0, not by a zero
        // byte.
        if (!out.empty()) out += "\\0";
        out += rest.substr(0, end);
        // The last item may lack its zero byte. Without this break, npos + 1 would wrap to 0,
        // nothing would be removed and the loop would not end.
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
      }
      return out;
    }
    case REG_DWORD:
      // A wrong size leaves the switch and reaches the hexadecimal dump at the end; the other
      // number types do the same.
      if (value.data.size() != 4) break;
      std::snprintf(buffer, sizeof buffer, "0x%x", static_cast<unsigned>(LittleEndian(value.data)));
      return buffer;
    case REG_DWORD_BIG_ENDIAN:
      if (value.data.size() != 4) break;
      std::snprintf(
          buffer, sizeof buffer, "0x%x",
          static_cast<unsigned>(value.data[0] << 24 | value.data[1] << 16 | value.data[2] << 8 | value.data[3]));
      return buffer;
    case kRegQword:
      if (value.data.size() != 8) break;
      std::snprintf(buffer, sizeof buffer, "0x%llx", static_cast<unsigned long long>(LittleEndian(value.data)));
      return buffer;
    default: break;
  }
  return Hex(value.data);
}

std::optional<std::vector<BYTE>> EncodeData(DWORD type, const std::string& text, const std::string& separator) {
  auto littleEndian = [](std::uint64_t v, int size) {
    std::vector<BYTE> data;
    // Lowest byte first: 0x1e in four bytes becomes 1E 00 00 00.
    for (int i = 0; i < size; ++i) data.push_back(static_cast<BYTE>(v >> (8 * i)));
    return data;
  };
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
      std::vector<BYTE> data(text.begin(), text.end());
      // The closing zero is part of the stored data, so empty text still gives one byte.
      data.push_back(0);
      return data;
    }
    case REG_MULTI_SZ: {
      std::vector<BYTE> data;
      std::string_view rest(text);
      // An empty separator would match at position 0 and remove nothing, so the loop would run
      // forever.
      while (!rest.empty() && !separator.empty()) {
        std::size_t cut = rest.find(separator);
        std::string_view item = rest.substr(0, cut);
        data.insert(data.end(), item.begin(), item.end());
        data.push_back(0);
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + separator.size());
      }
      // The extra zero ends the list: "a|b" split at "|" gives 61 00 62 00 00, and empty text
      // gives a single 00.
      data.push_back(0);
      return data;
    }
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN: {
      // Empty text counts as zero; a number above 32 bits is refused rather than cut.
      auto v = ParseNumber(text.empty() ? "0" : text, 0xffffffffu);
      if (!v) return std::nullopt;
      std::vector<BYTE> data = littleEndian(*v, 4);
      if (type == REG_DWORD_BIG_ENDIAN) std::reverse(data.begin(), data.end());
      return data;
    }
    case kRegQword: {
      auto v = ParseNumber(text.empty() ? "0" : text, ~std::uint64_t{0});
      if (!v) return std::nullopt;
      return littleEndian(*v, 8);
    }
    default: return ParseHexData(text);
  }
}

}  // namespace reg
