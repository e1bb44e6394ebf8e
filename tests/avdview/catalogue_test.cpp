// Listing whole catalogue files: header and record errors, checksums, files that cannot be
// opened, and the read-ahead of the file reader.

#include "catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "avd_writer.h"
#include "test_root.h"

namespace {

using avdsample::Bytes;
using avdsample::Marker;
using avdsample::Text;

// Stands before each listed CD and once more at the end of a listing that succeeds, so an empty
// catalogue shows exactly one. A listing broken off by an error lacks the closing one.
const std::string RULE = "========================================\r\n";

// Gives only the file header. The announced count is independent of the records that follow, so a
// case can promise more records than it appends.
Bytes Header(std::uint32_t count) {
  Bytes out;
  avdsample::PutHeader(out, count);
  return out;
}

// Marker(254) makes the second track's artist the same as the first's. Equal artists put the CD in
// the "by [Orla Finn]" form, with names alone on the track lines.
avdsample::Cd SmallCd(std::uint32_t id, const std::string& title) {
  avdsample::Cd cd;
  cd.id = id;
  cd.title = title;
  cd.artists = {Text("Orla Finn"), Marker(254)};
  cd.names = {Text("One"), Text("Two")};
  return cd;
}

// Must be kept in step with SmallCd. It starts with the rule but does not end with one, so
// listings of several CDs can be joined and the caller adds the closing rule.
std::string SmallCdListing(std::uint32_t id, const std::string& title) {
  char cdid[32];
  std::snprintf(cdid, sizeof cdid, "CDID %08X\r\n", id);
  return RULE + cdid + "CD Title: [" + title + "] by [Orla Finn]\r\nTrack 001 - [One]\r\nTrack 002 - [Two]\r\n";
}

class CatalogueFile : public FreshRoot {
 protected:
  std::string Write(const Bytes& bytes, const std::string& name = "discs.avd") {
    std::string path = (dir() / name).string();
    EXPECT_TRUE(avdsample::WriteWholeFile(path, bytes));
    return path;
  }
  // Lists the file and returns the listing after the path, which must lead it.
  std::string List(const std::string& path, int expectedResult) {
    // The text put in beforehand must disappear: List requires the path at position 0, so a
    // ShowCatalogue that appended to its argument would fail here.
    std::string listing = "left over";
    EXPECT_EQ(ShowCatalogue(listing, path.c_str()), expectedResult);
    EXPECT_EQ(listing.compare(0, path.size(), path), 0) << listing;
    return listing.substr(path.size());
  }
};

// One file image with its outcome. `name` becomes part of the test's name, so it must be unique
// and hold only letters and digits.
struct FileCase {
  const char* name;
  Bytes bytes;
  std::string listing;  // after the path
  int result;
};

// The cases follow the reader's order: magic, version, count, then each record's size, identifier,
// checksum and data. The number in a message tells which field failed; "Error Reading" means that
// bytes ran out, "Invalid" that the field was whole but refused.
std::vector<FileCase> FileCases() {
  std::vector<FileCase> cases;
  const std::string zero = "\r\n0 CDs in File\r\n";
  const std::string one = "\r\n1 CDs in File\r\n";
  auto bytes = [](std::initializer_list<std::uint8_t> b) { return Bytes(b); };

  cases.push_back({"TwelveBytes", Header(0), zero + RULE, 1});
  cases.push_back({"Empty", {}, "Error Reading File (1)", 0});
  // Three bytes cannot fill the four-byte magic, so this is a read error although the bytes
  // present are right.
  cases.push_back({"ShortMagic", bytes({'A', 'V', 'R'}), "Error Reading File (1)", 0});
  cases.push_back({"WrongMagic", bytes({'A', 'V', 'R', 'Y', 0, 0, 0, 0, 0, 0, 0, 0}), "Invalid AVD File (1)", 0});
  cases.push_back({"LowerCaseMagic", bytes({'a', 'v', 'r', 'x', 0, 0, 0, 0, 0, 0, 0, 0}), "Invalid AVD File (1)", 0});
  // Two of the four version bytes are there: the magic passes and the read of the version fails.
  cases.push_back({"NoVersion", bytes({'A', 'V', 'R', 'X', 0, 0}), "Error Reading File (2)", 0});
  {
    Bytes b;
    avdsample::PutHeader(b, 0, "AVRX", 1);
    cases.push_back({"WrongVersion", b, "Invalid AVD File (2)", 0});
  }
  cases.push_back({"NoCount", bytes({'A', 'V', 'R', 'X', 0, 0, 0, 0, 1}), "Error Reading File (3)", 0});
  // 65536 is the highest count accepted. One more is refused before the "CDs in File" line is
  // written, while the limit itself gets that line and fails only at the first missing record.
  cases.push_back({"CountAboveLimit", Header(65537), "Invalid AVD File (3)", 0});
  cases.push_back({"CountAtLimitButNoRecords", Header(65536), "\r\n65536 CDs in File\r\nError Reading File (4)", 0});
  {
    Bytes b = Header(2);
    avdsample::PutCd(b, SmallCd(0xAB, "First"));
    // The record already read stays in the listing; the error follows it when the size of the
    // second cannot be read.
    cases.push_back({"FewerRecordsThanCount", b,
                     "\r\n2 CDs in File\r\n" + SmallCdListing(0xAB, "First") + "Error Reading File (4)", 0});
  }
  {
    Bytes b = Header(1);
    // The size is one above the limit of 12968. All 12969 data bytes are supplied below, so the
    // size check alone can reject the record, and it does so before a rule or CDID is written.
    avdsample::PutU32(b, 12969);
    avdsample::PutU32(b, 1);
    avdsample::PutU32(b, 0);
    b.resize(b.size() + 12969);
    cases.push_back({"DataSizeAboveLimit", b, one + "Invalid AVD File (4)", 0});
  }
  {
    // The largest record: a title and padding up to 12968 bytes.
    Bytes data = avdsample::CdData(avdsample::Cd{7, "Big", {}, {}, {}});
    // The padding follows a CD with no tracks, so it is never printed. It still belongs to the
    // record's data, which is why the check value is computed after the resize.
    data.resize(AVD_MAX_CD_DATA, 0x55);
    Bytes b = Header(1);
    avdsample::PutRecord(b, 7, data, avdsample::CheckValue(data));
    cases.push_back({"DataSizeAtLimit", b, one + RULE + "CDID 00000007\r\nCD Title: [Big] by []\r\n" + RULE, 1});
  }
  {
    Bytes b = Header(1);
    avdsample::PutU32(b, 10);
    // A single byte of the four-byte identifier, so the size is read and the next field is cut
    // short.
    b.push_back(1);
    cases.push_back({"NoIdentifier", b, one + "Error Reading File (5)", 0});
  }
  {
    Bytes b = Header(1);
    avdsample::PutU32(b, 10);
    avdsample::PutU32(b, 1);
    cases.push_back({"NoChecksum", b, one + "Error Reading File (6)", 0});
  }
  {
    Bytes b = Header(1);
    avdsample::PutU32(b, 10);
    avdsample::PutU32(b, 1);
    avdsample::PutU32(b, 0);
    // Nine data bytes where the size field promises ten.
    b.resize(b.size() + 9);
    cases.push_back({"ShortData", b, one + "Error Reading File (7)", 0});
  }
  {
    Bytes b = Header(3);
    Bytes bad = avdsample::CdData(SmallCd(1, "Bad"));
    // Flipping one bit makes the stored value differ from the computed one. Such a record is
    // skipped, not fatal: the next two are still listed and the result is 1. The message has no
    // line end, so the following rule continues its line.
    avdsample::PutRecord(b, 1, bad, avdsample::CheckValue(bad) ^ 0x100);
    avdsample::PutCd(b, SmallCd(2, "Checked"));
    // Stored with a checksum of 0, which the reader accepts without comparing.
    avdsample::PutCd(b, SmallCd(3, "Zero"), true);
    cases.push_back({"BadChecksumSkipped", b,
                     "\r\n3 CDs in File\r\nInvalid AVD File (Bad Checksum)" + SmallCdListing(2, "Checked") +
                         SmallCdListing(3, "Zero") + RULE,
                     1});
  }
  {
    // The worked example, stored with a checksum of 0.
    Bytes data = {0x00, 0x00, 0x03, 0x41, 0x62, 0x63, 0x02, 0x00, 0xFF, 0xFE, 0x05, 0x49, 0x6E, 0x74, 0x72, 0x6F, 0xFF};
    Bytes b = Header(1);
    avdsample::PutRecord(b, 0xDEADBEEF, data, 0);
    cases.push_back(
        {"WorkedExample", b,
         one + RULE +
             "CDID DEADBEEF\r\nCD Title: [Abc] by [Artist]\r\nTrack 001 - [Intro]\r\nTrack 002 - [Track 2]\r\n" + RULE,
         1});
  }
  {
    // A record's data walk never leaves the record: the next record is read whole.
    Bytes b = Header(2);
    // The shortened record keeps its track count of 2 but loses the artists and names, which
    // therefore print as "Artist", "Track 1" and "Track 2". Reading on past the eight bytes would
    // take the next record's size field for artist data.
    Bytes cut = avdsample::CdData(SmallCd(1, "Cut"));
    cut.resize(8);  // title and N = 2, no M, no entries
    avdsample::PutRecord(b, 1, cut, 0);
    avdsample::PutCd(b, SmallCd(2, "Next"));
    cases.push_back(
        {"DataWalkStopsAtRecordEnd", b,
         "\r\n2 CDs in File\r\n" + RULE +
             "CDID 00000001\r\nCD Title: [Cut] by [Artist]\r\nTrack 001 - [Track 1]\r\nTrack 002 - [Track 2]\r\n" +
             SmallCdListing(2, "Next") + RULE,
         1});
  }
  return cases;
}

// Joins the file helpers with the parameter, so that each entry of FileCases runs as its own test
// in a fresh root.
class CatalogueFileCase : public CatalogueFile, public ::testing::WithParamInterface<FileCase> {};

TEST_P(CatalogueFileCase, Listing) {
  const FileCase& c = GetParam();
  EXPECT_EQ(List(Write(c.bytes), c.result), c.listing);
}

INSTANTIATE_TEST_SUITE_P(Files, CatalogueFileCase, ::testing::ValuesIn(FileCases()),
                         [](const ::testing::TestParamInfo<FileCase>& param) { return std::string(param.param.name); });

TEST_F(CatalogueFile, FileThatCannotBeOpened) {
  std::string path = (dir() / "missing.avd").string();
  // The path appears twice in the whole listing: once leading it, which List strips, and once
  // inside the message.
  EXPECT_EQ(List(path, 0), "Unable to open file [" + path + "]");
  // A folder exists but is reported in the same way as a missing file.
  EXPECT_EQ(List((dir()).string(), 0), "Unable to open file [" + dir().string() + "]");
}

TEST_F(CatalogueFile, OpensWindowsPathInTheRootsDrive) {
  std::filesystem::create_directories(driveC() / "Music");
  ASSERT_TRUE(avdsample::WriteWholeFile((driveC() / "Music" / "Discs.AVD").string(), Header(0)));
  // The listing leads with the path as it was passed, not with the host path it was resolved to.
  // The second spelling differs from the file on disk in letter case only and must still open it.
  EXPECT_EQ(List("C:\\Music\\Discs.AVD", 1), "\r\n0 CDs in File\r\n" + RULE);
  EXPECT_EQ(List("C:\\MUSIC\\discs.avd", 1), "\r\n0 CDs in File\r\n" + RULE);
}

// The file is read ahead in blocks: a catalogue of many blocks, and every cut of it, lists as
// the same bytes held in memory do.
TEST_F(CatalogueFile, FileListsAsTheSameBytesInMemory) {
  const Bytes catalogue = avdsample::SampleCatalogue(2000, 7);
  // Guarantees more than 262144 bytes, so every fixed cut below lies inside the catalogue and the
  // iterator arithmetic stays in range.
  ASSERT_GT(catalogue.size(), 4u * 64 * 1024);
  for (std::size_t cut :
       {catalogue.size(), catalogue.size() - 1, std::size_t{65536}, std::size_t{65537}, std::size_t{131071}}) {
    SCOPED_TRACE(cut);
    Bytes bytes(catalogue.begin(), catalogue.begin() + static_cast<std::ptrdiff_t>(cut));
    std::string inMemory;
    int memoryResult = ListCatalogueBytes(inMemory, bytes.data(), bytes.size());
    // Only the uncut catalogue succeeds. The cut by one byte damages the last record; the others
    // end at 65536, just past it, and one byte short of 131072.
    EXPECT_EQ(memoryResult, cut == catalogue.size() ? 1 : 0);
    EXPECT_EQ(List(Write(bytes), memoryResult), inMemory);
  }
}

// Both calls share one string, so the second listing must replace the first rather than follow it.
TEST_F(CatalogueFile, OpeningAnotherFileClearsTheListing) {
  std::string listing;
  std::string first = Write(Header(0), "first.avd");
  std::string second = Write(Header(0), "second.avd");
  ASSERT_EQ(ShowCatalogue(listing, first.c_str()), 1);
  ASSERT_EQ(ShowCatalogue(listing, second.c_str()), 1);
  EXPECT_EQ(listing, second + "\r\n0 CDs in File\r\n" + RULE);
}

}  // namespace
