/*
 * Builds CD catalogues in memory and writes them to disk. SampleCatalogue draws random CDs from a
 * seed and passes each to PutCd, which lays out the data with CdData, computes its check value and
 * appends the record through PutRecord. The Put functions only append to the buffer they are
 * given, so the caller must write the header first and then as many records as it announces.
 */
#include "avd_writer.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace avdsample {

// The low byte goes first: 258 is stored as 02 01 00 00.
void PutU32(Bytes& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutString(Bytes& out, const std::string& text) {
  // Longer text is cut so that its length still fits the length byte.
  std::size_t length = text.size() < 255 ? text.size() : 255;
  out.push_back(static_cast<std::uint8_t>(length));
  out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
}

void PutHeader(Bytes& out, std::uint32_t count, const char* magic, std::uint32_t version) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(magic[i]));
  PutU32(out, version);
  PutU32(out, count);
}

static void PutEntry(Bytes& out, const Entry& entry) {
  // A marker is a single byte with nothing after it, and the entry's text is then ignored.
  if (entry.marker >= 0) {
    out.push_back(static_cast<std::uint8_t>(entry.marker));
  } else {
    PutString(out, entry.text);
  }
}

Bytes CdData(const Cd& cd) {
  Bytes data{0, 0};
  PutString(data, cd.title);
  // The artists alone set the track count, so names must have as many entries. Each count must be
  // at most 255, as the cast keeps only eight bits.
  data.push_back(static_cast<std::uint8_t>(cd.artists.size()));
  data.push_back(static_cast<std::uint8_t>(cd.program.size()));
  data.insert(data.end(), cd.program.begin(), cd.program.end());
  for (const Entry& artist : cd.artists) PutEntry(data, artist);
  for (const Entry& name : cd.names) PutEntry(data, name);
  return data;
}

std::uint32_t CheckValue(const Bytes& data) {
  // Bytes after the last whole word are left out: for 1 0 0 0 3 0 0 0 9 there are two words, and 1
  // xor 3 gives 2.
  std::size_t words = data.size() / 4 > 0 ? data.size() / 4 : 1;
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < words * 4; ++i) {
    std::uint32_t byte = i < data.size() ? data[i] : 0;
    value ^= byte << (8 * (i % 4));
  }
  return value;
}

// The checksum is stored as given, so a caller can also write a record whose checksum does not
// match.
void PutRecord(Bytes& out, std::uint32_t id, const Bytes& data, std::uint32_t checksum) {
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  PutU32(out, id);
  PutU32(out, checksum);
  out.insert(out.end(), data.begin(), data.end());
}

void PutCd(Bytes& out, const Cd& cd, bool zeroChecksum) {
  Bytes data = CdData(cd);
  PutRecord(out, cd.id, data, zeroChecksum ? 0 : CheckValue(data));
}

namespace {

constexpr std::array<const char*, 16> WORDS = {"Blue",   "River",   "Night",  "Glass",  "Morning", "Echo",
                                               "Silver", "Harbour", "Paper",  "Storm",  "Quiet",   "Lights",
                                               "Winter", "Garden",  "Signal", "Orchard"};
constexpr std::array<const char*, 8> ARTISTS = {"The Lanterns", "Mira Solen", "Quartet Nord", "Dario Vell",
                                                "Kestrel",      "Anna Brook", "Low Tide",     "Orla Finn"};

// A small linear congruential generator: the same catalogue for the same seed.
struct Generator {
  std::uint32_t state;
  std::uint32_t Next(std::uint32_t range) {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so the lowest eight are
    // dropped. range must not be 0.
    return (state >> 8) % range;
  }
  std::string Words(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      if (i > 0) text += ' ';
      text += WORDS[Next(WORDS.size())];
    }
    return text;
  }
};

}  // namespace

Bytes SampleCatalogue(std::uint32_t count, std::uint32_t seed) {
  // Every choice below draws from this one generator, so adding, removing or moving a draw changes
  // the rest of the catalogue for the same seed.
  Generator random{seed};
  Bytes out;
  PutHeader(out, count);
  for (std::uint32_t i = 0; i < count; ++i) {
    Cd cd;
    // The top byte is random and the lower 24 bits hold the index, so identifiers stay distinct
    // for up to 16,777,216 CDs.
    cd.id = 0x1000000u * random.Next(256) + i;
    cd.title = random.Words(1 + static_cast<int>(random.Next(3)));
    int tracks = 1 + static_cast<int>(random.Next(20));
    bool oneArtist = random.Next(3) != 0;
    for (int t = 0; t < tracks; ++t) {
      if (oneArtist) {
        cd.artists.push_back(t == 0 ? Text(ARTISTS[random.Next(ARTISTS.size())]) : Marker(254));
      } else if (random.Next(8) == 0) {
        cd.artists.push_back(Marker(255));
      } else {
        cd.artists.push_back(Text(ARTISTS[random.Next(ARTISTS.size())]));
      }
      cd.names.push_back(random.Next(10) == 0 ? Marker(255) : Text(random.Words(1 + static_cast<int>(random.Next(4)))));
    }
    if (random.Next(4) == 0) {
      // The program has between 1 and tracks entries, each an index below tracks, and the same
      // track may come up twice.
      int length = 1 + static_cast<int>(random.Next(static_cast<std::uint32_t>(tracks)));
      for (int p = 0; p < length; ++p)
        cd.program.push_back(static_cast<std::uint8_t>(random.Next(static_cast<std::uint32_t>(tracks))));
    }
    PutCd(out, cd, random.Next(2) == 0);
  }
  return out;
}

bool WriteWholeFile(const std::string& path, const Bytes& bytes) {
  // The temporary file lies beside the target, so the rename stays within one folder and an
  // existing file is replaced only once the new one is complete.
  std::string temporary = path + ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing brings out errors of buffered writes, and an earlier failed write is still seen
    // here. The enclosing block closes the file before the rename.
    if (!file.flush()) {
      file.close();
      std::remove(temporary.c_str());
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace avdsample
