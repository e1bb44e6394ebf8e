// The golden check: a missing golden is written and fails, a match passes, a one-pixel change
// fails and leaves the actual picture beside the golden.

#include "golden.h"

#include <filesystem>

namespace {

TEST(GoldenTest, MissingThenMatchingThenChanged) {
  std::string pattern = (std::filesystem::temp_directory_path() / "golden-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  unsetenv("SAVERS_UPDATE_GOLDEN");

  support::IndexedPicture picture{3, 2, {0, 1, 2, 3, 4, 5}, {}};
  picture.colours[1] = 0xff0000;
  EXPECT_FALSE(support::MatchesGoldenIn(dir.string(), "p/a", picture));
  EXPECT_TRUE(std::filesystem::exists(dir / "p/a.txt"));
  EXPECT_TRUE(std::filesystem::exists(dir / "p/a.png"));

  EXPECT_TRUE(support::MatchesGoldenIn(dir.string(), "p/a", picture));
  picture.colours[1] = 0x00ff00;  // colours are not part of the picture's identity
  EXPECT_TRUE(support::MatchesGoldenIn(dir.string(), "p/a", picture));

  picture.indices[4] = 9;
  EXPECT_FALSE(support::MatchesGoldenIn(dir.string(), "p/a", picture));
  EXPECT_TRUE(std::filesystem::exists(dir / "p/a-ACTUAL.png"));

  picture.indices[4] = 4;
  EXPECT_TRUE(support::MatchesGoldenIn(dir.string(), "p/a", picture));
  EXPECT_FALSE(std::filesystem::exists(dir / "p/a-ACTUAL.png"));

  const support::IndexedPicture wider{6, 1, {0, 1, 2, 3, 4, 5}, {}};
  EXPECT_NE(support::PictureHash(wider), support::PictureHash(picture));
  std::filesystem::remove_all(dir);
}

}  // namespace
