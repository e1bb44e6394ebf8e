// Decoding and printing of one CD's data block, without files.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "avd_writer.h"
#include "catalogue.h"

namespace {

using avdsample::Bytes;
using avdsample::Marker;
using avdsample::Text;

// Decodes and prints in one step, so the tests below check both through the text a user would see.
std::string Print(const Bytes& data) {
  auto cd = std::make_unique<DecodedCd>();
  DecodeCd(data.data(), static_cast<DWORD>(data.size()), *cd);
  std::string listing;
  PrintCd(listing, *cd);
  return listing;
}

// After two leading bytes, 03 is the title's length, 02 the track count and 00 the program length.
// FF as an artist gives "Artist" and FE repeats it, so the artists are equal and the "by" form is
// used. 05 starts "Intro", and FF as a name gives "Track 2".
TEST(DecodeCd, WorkedExampleBytes) {
  const Bytes data = {0x00, 0x00, 0x03, 0x41, 0x62, 0x63, 0x02, 0x00, 0xFF,
                      0xFE, 0x05, 0x49, 0x6E, 0x74, 0x72, 0x6F, 0xFF};
  EXPECT_EQ(Print(data),
            "CD Title: [Abc] by [Artist]\r\n"
            "Track 001 - [Intro]\r\n"
            "Track 002 - [Track 2]\r\n");
}

TEST(DecodeCd, PlayProgramCountsFromOne) {
  avdsample::Cd cd;
  cd.title = "P";
  for (int t = 0; t < 5; ++t) {
    cd.artists.push_back(Text("A"));
    cd.names.push_back(Text("n"));
  }
  // Entries are stored counting from zero: 0, 4, 2 print as 1 5 3. Each number is followed by a
  // blank, the last one too.
  cd.program = {0, 4, 2};
  std::string listing = Print(avdsample::CdData(cd));
  EXPECT_NE(listing.find("Track 005 - [n]\r\nProgram: 1 5 3 \r\n"), std::string::npos) << listing;
  // 17 is the length of the expected line: 9 for "Program: ", 6 for the numbers with their blanks
  // and 2 for the line end. Nothing may follow the program.
  EXPECT_EQ(listing.substr(listing.size() - 17), "Program: 1 5 3 \r\n");
}

TEST(DecodeCd, DifferentArtistsGiveOneLinePerTrackWithArtist) {
  avdsample::Cd cd;
  cd.title = "Mixed";
  // Marker 255 gives track 3 the default "Artist" and 254 gives track 5 "Ann" again. As the
  // artists differ, the title line drops its "by" and every track line carries an artist.
  cd.artists = {Text("Ann"), Text("Bo"), Marker(255), Text("Ann"), Marker(254), Text("Cy"), Text("Di")};
  cd.names = {Text("a"), Text("b"), Text("c"), Text("d"), Text("e"), Text("f"), Marker(255)};
  EXPECT_EQ(Print(avdsample::CdData(cd)),
            "CD Title: [Mixed]\r\n"
            "Track 001 - [Ann] [a]\r\n"
            "Track 002 - [Bo] [b]\r\n"
            "Track 003 - [Artist] [c]\r\n"
            "Track 004 - [Ann] [d]\r\n"
            "Track 005 - [Ann] [e]\r\n"
            "Track 006 - [Cy] [f]\r\n"
            "Track 007 - [Di] [Track 7]\r\n");
}

TEST(DecodeCd, ArtistAsFirstTrackGivesByForm) {
  avdsample::Cd cd;
  cd.title = "Same";
  cd.artists = {Text("Kestrel"), Marker(254), Marker(254)};
  cd.names = {Text("x"), Text("y"), Text("z")};
  EXPECT_EQ(Print(avdsample::CdData(cd)),
            "CD Title: [Same] by [Kestrel]\r\nTrack 001 - [x]\r\nTrack 002 - [y]\r\nTrack 003 - [z]\r\n");
}

// With 254 on the first track there is no earlier artist to take over, so it stays empty. Empty
// and "B" differ, which selects the form with an artist on each track.
TEST(DecodeCd, FirstTrackAsFirstTrackIsEmpty) {
  avdsample::Cd cd;
  cd.title = "T";
  cd.artists = {Marker(254), Text("B")};
  cd.names = {Text("x"), Text("y")};
  EXPECT_EQ(Print(avdsample::CdData(cd)), "CD Title: [T]\r\nTrack 001 - [] [x]\r\nTrack 002 - [B] [y]\r\n");
}

// No artists count as all equal, as the empty case of AllArtistsEqual also shows, so the "by" form
// is chosen with nothing to put in it.
TEST(DecodeCd, NoTracksGiveByFormWithEmptyArtist) {
  avdsample::Cd cd;
  cd.title = "Silence";
  EXPECT_EQ(Print(avdsample::CdData(cd)), "CD Title: [Silence] by []\r\n");
}

// Strings, tracks and program entries as long as the format allows are kept whole: a title of
// 255 characters, artists of 253 and names of 254 (254 and 255 are markers there), 255 tracks
// and program entries.
TEST(DecodeCd, KeepsFullLengthStringsTracksAndProgram) {
  avdsample::Cd cd;
  cd.title = std::string(255, 'T');
  for (int t = 0; t < 255; ++t) {
    // The letter changes with the track so that a mixed-up index shows: track index 254 gives 254
    // % 26 = 20, the letter 'u' expected below.
    cd.artists.push_back(Text(std::string(253, static_cast<char>('a' + t % 26))));
    cd.names.push_back(t == 199 ? Marker(255) : Text(std::string(254, 'n')));
    // Stores 254 down to 0. The decoded values are already raised by one, hence 255 at index 0 and
    // 1 at index 254.
    cd.program.push_back(255 - 1 - static_cast<std::uint8_t>(t));
  }
  Bytes data = avdsample::CdData(cd);
  // Larger than a record may be: such a CD is decoded from memory only.
  auto decoded = std::make_unique<DecodedCd>();
  DecodeCd(data.data(), static_cast<DWORD>(data.size()), *decoded);
  EXPECT_EQ(decoded->title, std::string(255, 'T'));
  ASSERT_EQ(decoded->trackCount, 255);
  ASSERT_EQ(decoded->programLength, 255);
  EXPECT_EQ(decoded->artist[254], std::string(253, 'u'));
  EXPECT_EQ(decoded->trackName[254], std::string(254, 'n'));
  // Index 199 is the 200th track. The default name is filled in while decoding, not first when
  // printing.
  EXPECT_EQ(decoded->trackName[199], "Track 200");
  EXPECT_EQ(decoded->program[0], 255);
  EXPECT_EQ(decoded->program[254], 1);

  std::string listing;
  PrintCd(listing, *decoded);
  // Artists differ between tracks, so the longest line holds both a 253-character artist and a
  // 254-character name.
  EXPECT_NE(listing.find("Track 255 - [" + std::string(253, 'u') + "] [" + std::string(254, 'n') + "]\r\n"),
            std::string::npos);
  std::string program = "Program: ";
  for (int p = 255; p >= 1; --p) program += std::to_string(p) + " ";
  program += "\r\n";
  EXPECT_EQ(listing.substr(listing.size() - program.size()), program);
}

// Every cut of a CD's data decodes within the cut: strings keep what is there, later fields
// read as absent.
TEST(DecodeCd, StopsAtEveryDataSize) {
  avdsample::Cd cd;
  cd.title = "Abc";
  cd.artists = {Text("Ann"), Text("Bo")};
  cd.names = {Text("x"), Text("yz")};
  cd.program = {1, 0};
  const Bytes full = avdsample::CdData(cd);
  // 00 00 | 03 A b c | 02 | 02 | 01 00 | 03 A n n | 02 B o | 01 x | 02 y z
  struct Expect {
    // Number of leading bytes handed to DecodeCd; the other fields are what must come out of just
    // those.
    std::size_t size;
    const char* title;
    int tracks;
    int program;
    const char* artist1;
    const char* name1;
    const char* name2;
  };
  // At 5 bytes the title's length says 3 but only "Ab" is there, and that is kept. Byte 7 is the
  // track count, so from there on both tracks exist with default texts. Size 13 ends after "An" of
  // the first artist, 17 completes both artists, and 21 leaves "y" of "yz".
  const Expect table[] = {
      {0, "", 0, 0, "", "", ""},
      {3, "", 0, 0, "", "", ""},
      {5, "Ab", 0, 0, "", "", ""},
      {7, "Abc", 2, 0, "Artist", "Track 1", "Track 2"},
      {9, "Abc", 2, 1, "Artist", "Track 1", "Track 2"},
      {10, "Abc", 2, 2, "Artist", "Track 1", "Track 2"},
      {13, "Abc", 2, 2, "An", "Track 1", "Track 2"},
      {17, "Abc", 2, 2, "Ann", "Track 1", "Track 2"},
      {19, "Abc", 2, 2, "Ann", "x", "Track 2"},
      {21, "Abc", 2, 2, "Ann", "x", "y"},
      {full.size(), "Abc", 2, 2, "Ann", "x", "yz"},
  };
  for (const Expect& e : table) {
    SCOPED_TRACE(e.size);
    // A copy of exactly the cut, so that ASan sees any read beyond it.
    std::vector<BYTE> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(e.size));
    // A new object for each cut, so that no text decoded from one size can pass for a result of
    // the next.
    auto decoded = std::make_unique<DecodedCd>();
    DecodeCd(cut.data(), static_cast<DWORD>(cut.size()), *decoded);
    EXPECT_EQ(decoded->title, e.title);
    EXPECT_EQ(decoded->trackCount, e.tracks);
    EXPECT_EQ(decoded->programLength, e.program);
    // With no tracks the artist and name slots are not compared; the empty strings in those rows
    // are only fillers.
    if (e.tracks > 0) {
      EXPECT_EQ(decoded->artist[0], e.artist1);
      EXPECT_EQ(decoded->trackName[0], e.name1);
      EXPECT_EQ(decoded->trackName[1], e.name2);
    }
  }
}

// Comparison is by single characters of the Windows code page, not by UTF-8 text, which is why the
// samples are written as byte escapes.
TEST(AllArtistsEqual, IgnoresLetterCase) {
  struct Case {
    std::vector<std::string> artists;
    bool equal;
  };
  // None or one artist counts as equal. D7 and F7 are 0x20 apart just like a letter pair, so
  // folding by that bit alone would wrongly match them. DF does not expand to "SS", a prefix is
  // not a match, and a difference in the last entry still counts.
  const Case table[] = {
      {{}, true},
      {{"Solo"}, true},
      {{"Low Tide", "LOW TIDE", "low tide"}, true},
      {{"Caf\xc9", "caf\xe9"}, true},
      // The letters of the code page beyond Latin-1: Š/š, Œ/œ, Ž/ž, Ÿ/ÿ.
      {{"\x8a\x8c\x8e\x9f", "\x9a\x9c\x9e\xff"}, true},
      {{"\xd7", "\xf7"}, false},  // × and ÷ are no letters
      {{"\xdf", "SS"}, false},
      {{"Ann", "Anna"}, false},
      {{"Ann", "Ann", "Bo"}, false},
      {{"", "Artist"}, false},
  };
  for (const Case& c : table) {
    EXPECT_EQ(AllArtistsEqual(static_cast<int>(c.artists.size()), c.artists.data()), c.equal)
        << (c.artists.empty() ? "" : c.artists.back());
  }
}

TEST(CdCheckValue, ExclusiveOrOfLittleEndianWords) {
  struct Case {
    Bytes data;
    DWORD value;
  };
  // Fewer than four bytes form one word filled up with zeros, whereas a tail after a whole word is
  // dropped. In the last row 0x800000FF ^ 0x8000000F ^ 0x000100F0 leaves 0x00010000: the top bits
  // cancel and the low bytes come to zero.
  const Case table[] = {
      {{}, 0},
      {{0x12}, 0x12},
      {{0x12, 0x34, 0x56}, 0x563412},
      {{1, 2, 3, 4}, 0x04030201},
      {{1, 2, 3, 4, 0xFF, 0xFF, 0xFF}, 0x04030201},  // bytes after the last whole word do not count
      {{1, 0, 0, 0, 2, 0, 0, 0}, 3},
      {{0xFF, 0, 0, 0x80, 0x0F, 0, 0, 0x80, 0xF0, 0, 1, 0}, 0x00010000},
  };
  for (const Case& c : table) {
    EXPECT_EQ(CdCheckValue(c.data.data(), static_cast<DWORD>(c.data.size())), c.value);
    // The test writer computes the value by itself. Both must agree, since the catalogue tests
    // store the writer's value in records that the program then checks.
    EXPECT_EQ(avdsample::CheckValue(c.data), c.value);
  }
}

TEST(FirstCommandLineToken, SplitsAtBlanksAndCommasUnlessQuoted) {
  struct Case {
    const char* commandLine;
    const char* token;
  };
  // Blanks and commas before the token are skipped, so ",a.avd" gives "a.avd" and not an empty
  // token. Quotes protect both separators and are removed; without a closing quote the token runs
  // to the end.
  const Case table[] = {
      {"", ""},
      {"   ", ""},
      {"C:\\Music\\Discs.AVD", "C:\\Music\\Discs.AVD"},
      {"  C:\\Music\\Discs.AVD other", "C:\\Music\\Discs.AVD"},
      {"C:\\My Music\\Discs.AVD", "C:\\My"},
      {"a.avd,b.avd", "a.avd"},
      {",a.avd", "a.avd"},
      {"\"C:\\My Music\\A, B.AVD\" next", "C:\\My Music\\A, B.AVD"},
      {"\"unterminated blank", "unterminated blank"},
  };
  for (const Case& c : table) EXPECT_EQ(FirstCommandLineToken(c.commandLine), c.token) << c.commandLine;
}

}  // namespace
