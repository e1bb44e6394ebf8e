/*
 * Turns a binary CD catalogue into one text listing. ShowCatalogue wraps an opened file in a
 * CatalogueSource and ListCatalogueBytes wraps a block of memory; both pass it to ListCatalogue,
 * which checks the header and then walks the records in file order. A record whose checksum is
 * accepted is decoded by DecodeCd into one reused DecodedCd and written out by PrintCd through
 * AppendFormat. An error that stops the walk appends its message to the listing and gives 0.
 */
#include "catalogue.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "win/files.h"
#include "win/system.h"

namespace {

// Read-ahead block of a file source.
constexpr DWORD READ_BLOCK = 64 * 1024;

const char RULE[] = "========================================\r\n";

// One argument of AppendFormat: a number or a zero-terminated text.
struct FormatArg {
  FormatArg(int value) : number(value) {}
  // A DWORD is widened without a sign, so an identifier of FFFFFFFF prints as those eight digits
  // and not as a negative number.
  FormatArg(DWORD value) : number(value) {}
  FormatArg(const char* value) : text(value ? value : "") {}
  long long number = 0;
  const char* text = nullptr;
};

// Collects the digits from the last to the first and then appends them in reverse. For 7 with
// width 3 and zeroPad, count is 1 and pad is 2, which gives "007". A number longer than width is
// written in full. The 24 places are enough for the 20 decimal digits of the largest 64-bit value.
void AppendNumber(std::string& out, long long value, unsigned base, std::size_t width, bool zeroPad) {
  char digits[24];
  std::size_t count = 0;
  bool negative = value < 0 && base == 10;
  // Negating in unsigned arithmetic also works for the lowest long long, which has no positive
  // counterpart.
  unsigned long long rest =
      negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  do {
    digits[count++] = "0123456789ABCDEF"[rest % base];
    rest /= base;
  } while (rest != 0);
  std::size_t length = count + (negative ? 1 : 0);
  std::size_t pad = width > length ? width - length : 0;
  if (!zeroPad) out.append(pad, ' ');
  if (negative) out += '-';
  if (zeroPad) out.append(pad, '0');
  while (count > 0) out += digits[--count];
}

// Appends format with its conversions filled in as printf fills them, for the ones the
// listing uses (%s, %d, %X, with a 0 flag and a width), straight into the listing: a catalogue
// of many CDs is listed without a formatted copy of every line.
void AppendFormat(std::string& listing, const char* format, std::initializer_list<FormatArg> args) {
  const FormatArg* arg = args.begin();
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      const char* plain = p;
      while (p[1] != '\0' && p[1] != '%') ++p;
      listing.append(plain, static_cast<std::size_t>(p - plain + 1));
      continue;
    }
    ++p;
    if (*p == '%') {
      listing += '%';
      continue;
    }
    // For "%03d" the first 0 sets the flag and the 3 becomes the width; the width has no effect on
    // %s.
    bool zeroPad = *p == '0';
    if (zeroPad) ++p;
    std::size_t width = 0;
    while (*p >= '0' && *p <= '9') width = width * 10 + static_cast<std::size_t>(*p++ - '0');
    // A format that ends inside a conversion, or has more conversions than args, stops here, and
    // the text before it stays in the listing.
    if (*p == '\0' || arg == args.end()) break;
    const FormatArg& value = *arg++;
    if (*p == 's') {
      listing += value.text ? value.text : "";
    } else if (*p == 'd') {
      AppendNumber(listing, value.number, 10, width, zeroPad);
    } else if (*p == 'X') {
      AppendNumber(listing, value.number, 16, width, zeroPad);
    }
  }
}

// Reads exactly size bytes; false when the source ends (or fails) first.
bool ReadExact(CatalogueSource& source, BYTE* out, DWORD size) {
  while (size > 0) {
    if (source.next == source.end) {
      // A memory source has no handle and no buffer, so running out of bytes there is simply the
      // end.
      if (source.file == INVALID_HANDLE_VALUE || source.buffer == nullptr) return false;
      DWORD got = 0;
      if (!ReadFile(source.file, source.buffer, source.bufferSize, &got, nullptr) || got == 0) return false;
      if (got > source.bufferSize) return false;
      source.next = source.buffer;
      source.end = source.buffer + got;
    }
    DWORD atHand = static_cast<DWORD>(source.end - source.next);
    // A request may span several blocks: each pass copies what is at hand, and the loop refills
    // until size reaches 0.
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
  // The bytes 02 01 00 00 give 0x102, which is 258. Each byte is widened to DWORD first so that
  // the shift by 24 stays unsigned.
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
  // The position moves past all the stored characters, even those after a zero. With length 5 and
  // the bytes "AB", 0, "CD", text becomes "AB" and at grows by 5, so the next field is still
  // found.
  at += count;
}

// Letter case as the catalogue's text (Windows-1252) has it, by the system's own rule.
bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

}  // namespace

void AppendText(std::string& listing, const char* text) { listing += text; }

void DecodeCd(const BYTE* data, DWORD size, DecodedCd& cd) {
  // The title's length byte follows the two bytes that are not read.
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
    // Stored indexes count from 0 and the listing counts from 1, so a stored 0 becomes track 1. A
    // count byte of at most 255 keeps this inside the array.
    cd.program[cd.programLength++] = track + 1;
  }

  // cd is reused from record to record. Without this, a CD with no tracks, or one whose first
  // entry is 254, would show the previous CD's artist.
  cd.artist[0].clear();
  for (int t = 0; t < cd.trackCount; ++t) {
    int c = NextByte(data, size, at);
    if (c < 0 || c == 255) {
      cd.artist[t] = "Artist";
    } else if (c == 254) {
      // Entry 0 is decoded before the others, so its text is ready to copy; on track 0 itself the
      // marker leaves the cleared text.
      if (t > 0) cd.artist[t] = cd.artist[0];
    } else {
      CopyChars(data, size, at, c, cd.artist[t]);
    }
  }

  for (int t = 0; t < cd.trackCount; ++t) {
    int c = NextByte(data, size, at);
    if (c < 0 || c == 255) {
      cd.trackName[t].clear();
      AppendFormat(cd.trackName[t], "Track %d", {t + 1});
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
  // Only whole words count once there is at least one: 10 bytes make 2 words and the last 2 bytes
  // are ignored, while 3 bytes make 1 word whose top byte is zero.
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
  // A shared artist is named once beside the title; otherwise each track line carries its own.
  // With no tracks the first form is used, with the empty artist[0] that DecodeCd leaves.
  if (AllArtistsEqual(cd.trackCount, cd.artist)) {
    AppendFormat(listing, "CD Title: [%s] by [%s]\r\n", {cd.title.c_str(), cd.artist[0].c_str()});
    for (int n = 1; n <= cd.trackCount; ++n) {
      AppendFormat(listing, "Track %03d - [%s]\r\n", {n, cd.trackName[n - 1].c_str()});
    }
  } else {
    AppendFormat(listing, "CD Title: [%s]\r\n", {cd.title.c_str()});
    for (int n = 1; n <= cd.trackCount; ++n) {
      AppendFormat(listing, "Track %03d - [%s] [%s]\r\n", {n, cd.artist[n - 1].c_str(), cd.trackName[n - 1].c_str()});
    }
  }

  if (cd.programLength > 0) {
    AppendText(listing, "Program: ");
    for (int i = 0; i < cd.programLength; ++i) AppendFormat(listing, "%d ", {cd.program[i]});
    AppendText(listing, "\r\n");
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
  AppendFormat(listing, "\r\n%d CDs in File\r\n", {static_cast<int>(count)});

  // Both are allocated once for all records. The size check in the loop keeps every read within
  // data, and DecodedCd, with its 510 strings, is kept off the stack.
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
      // The record's bytes have already been read, so the next record starts at the right place.
      // The walk goes on, and a bad checksum alone does not change the result of 1.
      AppendText(listing, "Invalid AVD File (Bad Checksum)");
      continue;
    }
    AppendFormat(listing, "========================================\r\nCDID %08X\r\n", {cdId});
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
    AppendFormat(listing, "Unable to open file [%s]", {path});
    return 0;
  }
  std::vector<BYTE> buffer(READ_BLOCK);
  // next equals end at the start, so the first ReadExact fills the buffer.
  CatalogueSource source{file, buffer.data(), buffer.data(), buffer.data(), READ_BLOCK};
  int result = ListCatalogue(listing, source);
  CloseHandle(file);
  return result;
}

// Leading blanks, tabs and commas are skipped. The command line "My CDs.avd" in quotes gives My
// CDs.avd, but without quotes it gives My. A quote that is never closed takes the rest of the
// line.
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
