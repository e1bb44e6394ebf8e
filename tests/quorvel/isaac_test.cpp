// The population's generator against reference draws for a few seeds, and the generator's own
// check from zero words.

#include "isaac.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The first and the last word of the block are compared. Both calls start from the same untouched
// zero input; only the second argument differs.
TEST(Isaac, GeneratorCheckFromZeroWords) {
  const std::uint32_t zero[256] = {};
  std::uint32_t results[256];
  IsaacResultsForTesting(zero, 1, results);
  EXPECT_EQ(results[0], 0xf650e4c8u);
  EXPECT_EQ(results[255], 0x7a68710fu);
  IsaacResultsForTesting(zero, 2, results);
  EXPECT_EQ(results[255], 0x4bb5af29u);
}

TEST(Isaac, DrawsMatchTheReferenceForEverySeedListed) {
  std::ifstream in(QUOR_TEST_DATA "/isaac-draws.txt");
  ASSERT_TRUE(in) << "missing reference draws";
  // seed -> (draw index -> value)
  std::map<std::uint32_t, std::map<int, std::uint32_t>> expected;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string seed, value;
    int index = 0;
    // Seed and value are hexadecimal and therefore read as text first, while the index is decimal.
    // A malformed line fails the test instead of being skipped.
    ASSERT_TRUE(fields >> seed >> index >> value) << line;
    expected[static_cast<std::uint32_t>(std::stoul(seed, nullptr, 16))][index] =
        static_cast<std::uint32_t>(std::stoul(value, nullptr, 16));
  }
  // Keeps a nearly empty reference file from passing unnoticed.
  ASSERT_GE(expected.size(), 2u);
  for (const auto& [seed, draws] : expected) {
    RandomSeed(seed);
    EXPECT_EQ(CurrentSeed, seed);
    const int last = draws.rbegin()->first;
    // Draws without a reference value are still taken, because each one moves the generator on to
    // the next.
    for (int i = 0; i <= last; ++i) {
      const std::uint32_t v = RandomNext();
      auto it = draws.find(i);
      if (it != draws.end()) {
        EXPECT_EQ(v, it->second) << "seed " << seed << " draw " << i;
      }
    }
  }
}

// A thousand draws cross several blocks of 256 words, so leftovers of an earlier block would show
// after reseeding.
TEST(Isaac, SameSeedSameSequence) {
  RandomSeed(77);
  std::vector<std::uint32_t> first;
  for (int i = 0; i < 1000; ++i) first.push_back(RandomNext());
  RandomSeed(77);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(RandomNext(), first[static_cast<std::size_t>(i)]);
}

}  // namespace
