#pragma once
// AVDVIEW's catalogue reader: reads an Aurvox CD catalogue (".AVD") and writes its listing,
// one CD after the other, into the text of the viewer's text control.
//
// File layout (integers unsigned little-endian, strings a length byte and that many characters):
//   header  "AVRX", version 0, CD count (at most 65536)
//   record  data size S (at most 12968), CD identifier, checksum, S bytes of CD data
//   data    2 bytes not read, title, track count N, program length M, M program bytes,
//           N artist entries (254 = as the first track, 255 = none), N name entries (255 = none)
//
// The listing is kept in a std::string; AppendText appends to it and the program sets it into
// the control whole (avdview.cpp), so a long catalogue is listed in linear time.

#include <cstddef>
#include <string>

#include "win/types.h"

inline constexpr DWORD AVD_MAX_CDS = 65536;
inline constexpr DWORD AVD_MAX_CD_DATA = 12968;
// A count byte holds at most 255: tracks, program entries and characters of a string.
inline constexpr int AVD_MAX_ENTRIES = 255;

// The viewer's record of one CD.
struct DecodedCd {
  std::string title;
  int trackCount;
  int programLength;
  int program[AVD_MAX_ENTRIES];  // track numbers counted from 1
  std::string artist[AVD_MAX_ENTRIES];
  std::string trackName[AVD_MAX_ENTRIES];
};

// Where catalogue bytes come from: an open file read ahead in blocks, or a block in memory.
struct CatalogueSource {
  HANDLE file;       // INVALID_HANDLE_VALUE for a block in memory
  const BYTE* next;  // unread bytes at hand
  const BYTE* end;
  BYTE* buffer;  // read-ahead buffer of a file source
  DWORD bufferSize;
};

// The listing: the whole text of the text control.
void AppendText(std::string& listing, const char* text);

// Fills cd from the CD data of one record. Nothing beyond data[0..size) is read: a field that
// lies wholly past the end reads as if absent (title empty, N and M zero, artist and name
// entries 255), a string cut by the end keeps the characters before it, and the program keeps
// the entries before the end.
void DecodeCd(const BYTE* data, DWORD size, DecodedCd& cd);

// True when every artist name equals the first, ignoring letter case; true for 0 or 1 tracks.
bool AllArtistsEqual(int trackCount, const std::string* artist);

// The record's check value: the exclusive-or of the data's 32-bit little-endian words (S / 4
// of them, at least one; missing bytes of a short record count as zero).
DWORD CdCheckValue(const BYTE* data, DWORD size);

// Appends the listing of one decoded CD.
void PrintCd(std::string& listing, const DecodedCd& cd);

// Lists a catalogue from the header on (after the path); 1 when every record was read, 0 after
// an error, whose message ends the listing.
int ListCatalogue(std::string& listing, CatalogueSource& source);
// The same for a catalogue held in memory.
int ListCatalogueBytes(std::string& listing, const BYTE* data, std::size_t size);

// Clears the listing and lists the catalogue file at path; 1 when every record was read,
// 0 after an error.
int ShowCatalogue(std::string& listing, LPCSTR path);

// The first token of a command line: a token in double quotes is one token, blanks and all;
// otherwise tokens end at blanks and commas. Empty when there is none.
std::string FirstCommandLineToken(LPCSTR commandLine);
