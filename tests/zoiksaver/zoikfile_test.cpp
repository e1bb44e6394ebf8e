// The population file: its exact layout, a round trip, and damaged files.

#include <algorithm>
#include <sstream>
#include <vector>

#include "zoik_world.h"

namespace {

// One red female with a body of two pixels, in the file's layout.
std::string Record(int id, const std::string& dir = "1", const std::string& points = "2\n(3,4)\n(4,4)",
                   const std::string& colours = "0\n0\n2\n4") {
  // Builds one valid record in which a test can replace just the direction, the points or the
  // colours. `points` starts with the segment count, followed by one point per line, tail first.
  // The record ends in a single newline; tests add the blank line that the writer puts after it,
  // or leave it out, and the reader takes both.
  return std::to_string(id) + "\n" + colours +
         "\n0\n0\n0\n5000\n5000\n6000\n10\n10\n20\n100\n100\n150\n-100\n-100\n-50\n" +
         "20000\n20000\n25000\n10000\n10000\n9000\n" + dir + "\n3500\n77\n2000\n2000\n3000\n8000\n8000\n9000\n" +
         points + "\n";
}

class ZoikFile : public ZoikWorld {
 protected:
  // The records of a population text (each ends in a blank line), sorted.
  static std::vector<std::string> Records(const std::string& text) {
    std::vector<std::string> records;
    // Skips the two header lines, the count and the highest id: in "1\n9\n4\n..." the second
    // newline is at 3, so the records start at 4.
    std::size_t at = text.find('\n', text.find('\n') + 1) + 1;
    while (at < text.size()) {
      const std::size_t end = text.find("\n\n", at);
      records.push_back(text.substr(at, end - at));
      // A last record without a blank line was already taken whole, since substr cuts an overlong
      // length at the end of the text.
      if (end == std::string::npos) break;
      at = end + 2;
    }
    std::sort(records.begin(), records.end());
    return records;
  }

  int Read(const std::string& text) {
    std::istringstream in(text);
    return ReadPopulation(in, list, dc());
  }
  ZoikList list;
};

// Writing uses up the list: the Zoiklings are gone from it afterwards, so a caller that still
// needs them has to read the text back.
TEST_F(ZoikFile, LayoutOfOneZoikling) {
  ASSERT_EQ(Read("1\n9\n" + Record(4) + "\n"), 1);
  std::ostringstream out;
  WritePopulation(out, list);
  EXPECT_EQ(out.str(), "1\n9\n" + Record(4) + "\n");
  EXPECT_TRUE(list.empty());
}

TEST_F(ZoikFile, RandomPopulationRoundTrips) {
  crt::srand(99);
  Fill(TColor(30, 90, 160));
  for (int i = 0; i < 20; ++i) list.add(dc());
  for (int step = 0; step < 3000; ++step) StepCurrent(list, dc());
  // Taken after the steps because Zoiklings may be born or die on the way, so it need not be 20.
  const int count = numZoiks;
  std::ostringstream first;
  WritePopulation(first, list);
  ASSERT_TRUE(list.empty());

  // Starting from zero shows that reading itself brings the counter up to the number of Zoiklings
  // loaded.
  numZoiks = 0;
  ASSERT_EQ(Read(first.str()), count);
  EXPECT_EQ(numZoiks, count);
  std::ostringstream second;
  WritePopulation(second, list);
  // The walk that writes starts at the current Zoikling, so the order may differ.
  EXPECT_EQ(Records(second.str()), Records(first.str()));
}

// The world is 40 by 30 pixels, so MaxX is 39 and MaxY is 29. Each coordinate is clamped by
// itself: (100,2) becomes (39,2), (5,500) becomes (5,29) and (-7,-8) becomes (0,0). The last point
// is the head, and the segment just behind it is drawn in the neck colour.
TEST_F(ZoikFile, LoadingWakesAndDrawsClampedBodies) {
  Fill(black);
  ASSERT_EQ(Read("1\n9\n" + Record(4, "2", "3\n(100,2)\n(5,500)\n(-7,-8)")), 1);
  Zoik* z = list.current();
  EXPECT_EQ(z->Dormant, 0);
  EXPECT_EQ(z->PeakEnergy, 3500);
  EXPECT_EQ(z->Segments.tail->p, TPoint(MaxX, 2));
  EXPECT_EQ(z->Segments.tailette()->p, TPoint(5, MaxY));
  EXPECT_EQ(z->Segments.head->p, TPoint(0, 0));
  EXPECT_EQ(At(MaxX, 2), red);
  EXPECT_EQ(At(5, MaxY), cyan);
  EXPECT_EQ(At(0, 0), red);
  EXPECT_EQ(nID, 9);
  EXPECT_EQ(Fem, nullptr);
}

// Read still returns 1: a bad colour number is replaced and does not cost the Zoikling its place,
// unlike a number too large to read, as in the HugeValue case below.
TEST_F(ZoikFile, ColourNumbersOutOfRangeReadAsBlueAndYellow) {
  ASSERT_EQ(Read("1\n9\n" + Record(4, "1", "1\n(3,4)", "7\n-1\n1\n99")), 1);
  Zoik* z = list.current();
  EXPECT_EQ(z->BodyColour, blue);
  EXPECT_EQ(z->ColourAllele[0], 2);
  EXPECT_EQ(z->ColourAllele[1], 1);
  EXPECT_EQ(z->NeckColour, yellow);
}

// A direction outside 0..3 is no reason to drop a Zoikling: it is kept as it stands, and its
// first step reports it and ends the program (so the file is never saved over).
TEST_F(ZoikFile, DirectionOutsideTheRangeIsKept) {
  for (const char* dir : {"-1", "4", "7"}) {
    SCOPED_TRACE(dir);
    while (!list.empty()) list.delCurr();
    // All three directions share one fixture, so both the list and the counter must be emptied
    // between rounds.
    numZoiks = 0;
    ASSERT_EQ(Read("3\n9\n" + Record(1) + Record(2, dir) + Record(3)), 3);
    std::vector<int> dirs;
    // Three advances visit each of the three Zoiklings once. The directions are compared sorted
    // because the list's order need not be the file's.
    for (int i = 0; i < 3; ++i, list.advance()) dirs.push_back(list.current()->Dir);
    std::sort(dirs.begin(), dirs.end());
    std::vector<int> expected{1, 1, std::stoi(dir)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dirs, expected);
  }
}

// `text` is a whole population file and `read` the number of Zoiklings that must come out of it.
struct Damaged {
  const char* name;
  std::string text;
  int read;
};

class DamagedFile : public ZoikFile, public ::testing::WithParamInterface<Damaged> {};

TEST_P(DamagedFile, KeepsWhatCanBeKept) {
  EXPECT_EQ(Read(GetParam().text), GetParam().read);
  EXPECT_EQ(numZoiks, GetParam().read);
  // Stepping the survivors shows that a damaged file leaves a list that still works. Zoiklings can
  // die meanwhile, and StepCurrent needs a current one, hence the check for an empty list.
  for (int i = 0; i < 200 && !list.empty(); ++i) StepCurrent(list, dc());
}

// The header's count is an upper limit, and the end of the text may come sooner. A record that is
// readable but unusable is skipped and reading goes on: NoSegments loses the first of two and
// keeps the second. Text in place of a number ends the reading: TextForANumber keeps only the
// first of three, though the third is whole.
INSTANTIATE_TEST_SUITE_P(
    Population, DamagedFile,
    ::testing::Values(Damaged{"Empty", "", 0}, Damaged{"NegativeCount", "-3\n9\n" + Record(1), 0},
                      Damaged{"CountBeyondRecords", "5\n9\n" + Record(1) + "\n" + Record(2), 2},
                      Damaged{"CountBelowRecords", "1\n9\n" + Record(1) + "\n" + Record(2), 1},
                      Damaged{"HighestDirection", "3\n9\n" + Record(1) + Record(2, "3") + Record(3), 3},
                      Damaged{"NoSegments", "2\n9\n" + Record(1, "1", "0") + Record(2), 1},
                      Damaged{"HugeValue", "2\n9\n" + Record(1, "1", "1\n(1,1)", "0\n0\n0\n99999999999") + Record(2),
                              1},
                      Damaged{"TextForANumber", "3\n9\n" + Record(1) + Record(2, "up") + Record(3), 1},
                      Damaged{"BadPoint", "2\n9\n" + Record(1) + Record(2, "1", "1\n(3;4)"), 1},
                      Damaged{"HugeSegmentCount", "2\n9\n" + Record(1) + Record(2, "1", "2000000000\n(1,1)"), 1},
                      Damaged{"CutShort", "2\n9\n" + Record(1) + Record(2).substr(0, 40), 1}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
