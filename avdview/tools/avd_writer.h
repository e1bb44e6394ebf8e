#pragma once
// Writes CD catalogues (".AVD") of our own: for the tests, the benchmark, the fuzz seeds and
// the demo. The layout is the one the viewer reads (catalogue.h).

#include <cstdint>
#include <string>
#include <vector>

namespace avdsample {

using Bytes = std::vector<std::uint8_t>;

// An artist or track name entry: a text, or a marker byte (254 = as the first track, 255 = none).
struct Entry {
  std::string text;
  int marker = -1;
};
inline Entry Text(std::string text) { return Entry{std::move(text), -1}; }
inline Entry Marker(int marker) { return Entry{{}, marker}; }

struct Cd {
  std::uint32_t id = 0;
  std::string title;
  std::vector<Entry> artists;         // one per track
  std::vector<Entry> names;           // one per track
  std::vector<std::uint8_t> program;  // stored track indexes, counted from 0
};

void PutU32(Bytes& out, std::uint32_t value);
// A length byte and the characters (at most 255).
void PutString(Bytes& out, const std::string& text);
void PutHeader(Bytes& out, std::uint32_t count, const char* magic = "AVRX", std::uint32_t version = 0);
// The CD data of a record: two zero bytes, title, N, M, program, artists, names.
Bytes CdData(const Cd& cd);
// The exclusive-or of the data's little-endian 32-bit words (size / 4, at least one, zero-padded).
std::uint32_t CheckValue(const Bytes& data);
// A record of the given data; the data size field is data.size().
void PutRecord(Bytes& out, std::uint32_t id, const Bytes& data, std::uint32_t checksum);
// A record of cd with its check value as checksum, or 0 when zeroChecksum.
void PutCd(Bytes& out, const Cd& cd, bool zeroChecksum = false);

// A catalogue of count varied CDs, the same for the same seed: titles, one artist or several,
// missing artists and names, play programs, both kinds of checksum.
Bytes SampleCatalogue(std::uint32_t count, std::uint32_t seed);

// Writes bytes as a whole new file (a temporary file renamed into place); false on failure.
bool WriteWholeFile(const std::string& path, const Bytes& bytes);

}  // namespace avdsample
