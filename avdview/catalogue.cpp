#include "catalogue.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "win/files.h"

namespace {

// The longest line built from fixed fields: two strings of 255 characters and their frame.
constexpr std::size_t LINE_SIZE = 1024;
// Read-ahead block of a file source.
constexpr DWORD READ_BLOCK = 64 * 1024;

const char RULE[] = "========================================\r\n";

#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void AppendFormat(std::string& listing, const char* format, ...) {
  char line[LINE_SIZE];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (length >= 0 && static_cast<std::size_t>(length) < sizeof line) {
    AppendText(listing, line);
  } else if (length > 0) {
    std::string longLine(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(longLine.data(), longLine.size(), format, again);
    longLine.resize(static_cast<std::size_t>(length));
    AppendText(listing, longLine.c_str());
  }
  va_end(again);
}

// Reads exactly size bytes; false when the source ends (or fails) first.
bool ReadExact(CatalogueSource& source, BYTE* out, DWORD size) {
  while (size > 0) {
    if (source.next == source.end) {
      if (source.file == INVALID_HANDLE_VALUE || source.buffer == nullptr) return false;
      DWORD got = 0;
      if (!ReadFile(source.file, source.buffer, source.bufferSize, &got, nullptr) || got == 0) return false;
      if (got > source.bufferSize) return false;
      source.next = source.buffer;
      source.end = source.buffer + got;
    }
    DWORD atHand = static_cast<DWORD>(source.end - source.next);
    DWORD count = atHand < size ? atHand : size;
    std::memcpy(out, source.next, count);
    source.next += count;
    out += count;
    size -= count;
  }
  return true;
}

bool ReadDword(CatalogueSource& source, DWORD& value) {
  BYTE bytes[4];
  if (!ReadExact(source, bytes, 4)) return false;
  value = static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 | static_cast<DWORD>(bytes[2]) << 16 |
          static_cast<DWORD>(bytes[3]) << 24;
  return true;
}

// The next byte of the CD data, or -1 past its end.
int NextByte(const BYTE* data, DWORD size, DWORD& at) {
  if (at >= size) return -1;
  return data[at++];
}

// Copies length characters, fewer when the data ends first. The text ends at a zero character,
// as it is shown.
void CopyChars(const BYTE* data, DWORD size, DWORD& at, int length, std::string& text) {
  DWORD left = at < size ? size - at : 0;
  DWORD count = static_cast<DWORD>(length) < left ? static_cast<DWORD>(length) : left;
  const char* chars = reinterpret_cast<const char*>(data + at);
  const void* zero = std::memchr(chars, 0, count);
  text.assign(chars, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - chars) : count);
  at += count;
}

// Letter case as the catalogue's text (Windows-1252) has it: ASCII and the Latin-1 letters.
unsigned char FoldCase(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<unsigned char>(c + 32);
  return c;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(static_cast<unsigned char>(a[i])) != FoldCase(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

void AppendText(std::string& listing, const char* text) { listing += text; }

void DecodeCd(const BYTE* data, DWORD size, DecodedCd& cd) {
  DWORD at = 2;
  int length = NextByte(data, size, at);
  cd.title.clear();
  if (length > 0) CopyChars(data, size, at, length, cd.title);

  int count = NextByte(data, size, at);
  cd.trackCount = count > 0 ? count : 0;
  int programLength = NextByte(data, size, at);

  cd.programLength = 0;
  for (int i = 0; i < programLength; ++i) {
    int track = NextByte(data, size, at);
    if (track < 0) break;
    cd.program[cd.programLength++] = track + 1;
  }

  cd.artist[0].clear();
  for (int t = 0; t < cd.trackCount; ++t) {
    int c = NextByte(data, size, at);
    if (c < 0 || c == 255) {
      cd.artist[t] = "Artist";
    } else if (c == 254) {
      if (t > 0) cd.artist[t] = cd.artist[0];
    } else {
      CopyChars(data, size, at, c, cd.artist[t]);
    }
  }

  for (int t = 0; t < cd.trackCount; ++t) {
    int c = NextByte(data, size, at);
    if (c < 0 || c == 255) {
      char name[24];
      std::snprintf(name, sizeof name, "Track %d", t + 1);
      cd.trackName[t] = name;
    } else {
      CopyChars(data, size, at, c, cd.trackName[t]);
    }
  }
}

bool AllArtistsEqual(int trackCount, const std::string* artist) {
  for (int t = 1; t < trackCount; ++t) {
    if (!EqualNoCase(artist[t], artist[0])) return false;
  }
  return true;
}

DWORD CdCheckValue(const BYTE* data, DWORD size) {
  DWORD words = size / 4 > 0 ? size / 4 : 1;
  DWORD value = 0;
  for (DWORD w = 0; w < words; ++w) {
    DWORD word = 0;
    for (DWORD b = 0; b < 4; ++b) {
      DWORD at = w * 4 + b;
      if (at < size) word |= static_cast<DWORD>(data[at]) << (8 * b);
    }
    value ^= word;
  }
  return value;
}

void PrintCd(std::string& listing, const DecodedCd& cd) {
  if (AllArtistsEqual(cd.trackCount, cd.artist)) {
    AppendFormat(listing, "CD Title: [%s] by [%s]\r\n", cd.title.c_str(), cd.artist[0].c_str());
    for (int n = 1; n <= cd.trackCount; ++n) {
      AppendFormat(listing, "Track %03d - [%s]\r\n", n, cd.trackName[n - 1].c_str());
    }
  } else {
    AppendFormat(listing, "CD Title: [%s]\r\n", cd.title.c_str());
    for (int n = 1; n <= cd.trackCount; ++n) {
      AppendFormat(listing, "Track %03d - [%s] [%s]\r\n", n, cd.artist[n - 1].c_str(), cd.trackName[n - 1].c_str());
    }
  }

  if (cd.programLength > 0) {
    // "Program: " and up to 255 entries of "256 " fit with the line break.
    char line[9 + AVD_MAX_ENTRIES * 4 + 3];
    std::size_t used = static_cast<std::size_t>(std::snprintf(line, sizeof line, "Program: "));
    for (int i = 0; i < cd.programLength && used < sizeof line; ++i) {
      used += static_cast<std::size_t>(std::snprintf(line + used, sizeof line - used, "%d ", cd.program[i]));
    }
    if (used < sizeof line) std::snprintf(line + used, sizeof line - used, "\r\n");
    AppendText(listing, line);
  }
}

int ListCatalogue(std::string& listing, CatalogueSource& source) {
  BYTE magic[4];
  if (!ReadExact(source, magic, 4)) {
    AppendText(listing, "Error Reading File (1)");
    return 0;
  }
  if (std::memcmp(magic, "AVRX", 4) != 0) {
    AppendText(listing, "Invalid AVD File (1)");
    return 0;
  }
  DWORD version = 0;
  if (!ReadDword(source, version)) {
    AppendText(listing, "Error Reading File (2)");
    return 0;
  }
  if (version != 0) {
    AppendText(listing, "Invalid AVD File (2)");
    return 0;
  }
  DWORD count = 0;
  if (!ReadDword(source, count)) {
    AppendText(listing, "Error Reading File (3)");
    return 0;
  }
  if (count > AVD_MAX_CDS) {
    AppendText(listing, "Invalid AVD File (3)");
    return 0;
  }
  AppendFormat(listing, "\r\n%d CDs in File\r\n", static_cast<int>(count));

  std::vector<BYTE> data(AVD_MAX_CD_DATA);
  auto cd = std::make_unique<DecodedCd>();
  for (DWORD i = 0; i < count; ++i) {
    DWORD size = 0;
    DWORD cdId = 0;
    DWORD checksum = 0;
    if (!ReadDword(source, size)) {
      AppendText(listing, "Error Reading File (4)");
      return 0;
    }
    if (size > AVD_MAX_CD_DATA) {
      AppendText(listing, "Invalid AVD File (4)");
      return 0;
    }
    if (!ReadDword(source, cdId)) {
      AppendText(listing, "Error Reading File (5)");
      return 0;
    }
    if (!ReadDword(source, checksum)) {
      AppendText(listing, "Error Reading File (6)");
      return 0;
    }
    if (!ReadExact(source, data.data(), size)) {
      AppendText(listing, "Error Reading File (7)");
      return 0;
    }
    // The analyser stores either 0 or the check value; both are shown.
    if (checksum != 0 && checksum != CdCheckValue(data.data(), size)) {
      AppendText(listing, "Invalid AVD File (Bad Checksum)");
      continue;
    }
    AppendFormat(listing, "========================================\r\nCDID %08X\r\n", static_cast<unsigned>(cdId));
    DecodeCd(data.data(), size, *cd);
    PrintCd(listing, *cd);
  }
  AppendText(listing, RULE);
  return 1;
}

int ListCatalogueBytes(std::string& listing, const BYTE* data, std::size_t size) {
  CatalogueSource source{INVALID_HANDLE_VALUE, data, data + size, nullptr, 0};
  return ListCatalogue(listing, source);
}

int ShowCatalogue(std::string& listing, LPCSTR path) {
  if (path == nullptr) path = "";
  listing.clear();
  AppendText(listing, path);
  HANDLE file = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    AppendFormat(listing, "Unable to open file [%s]", path);
    return 0;
  }
  std::vector<BYTE> buffer(READ_BLOCK);
  CatalogueSource source{file, buffer.data(), buffer.data(), buffer.data(), READ_BLOCK};
  int result = ListCatalogue(listing, source);
  CloseHandle(file);
  return result;
}

std::string FirstCommandLineToken(LPCSTR commandLine) {
  if (commandLine == nullptr) return {};
  const char* p = commandLine;
  while (*p == ' ' || *p == '\t' || *p == ',') ++p;
  if (*p == '"') {
    const char* start = ++p;
    while (*p != '\0' && *p != '"') ++p;
    return std::string(start, p);
  }
  const char* start = p;
  while (*p != '\0' && *p != ' ' && *p != '\t' && *p != ',') ++p;
  return std::string(start, p);
}
