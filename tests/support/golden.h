#pragma once
// Golden pictures: a test keeps the hash of a picture it once checked by eye, and any change
// of a single pixel fails it.
//
// The golden of NAME is tests/NAME.txt (NAME may hold folders, e.g. "oruma/golden/bezier"),
// holding the hash, with NAME.png beside it for a reviewer. A missing golden is written and
// the check fails, so that a new picture is looked at before it is committed. A mismatch
// writes NAME-ACTUAL.png beside the golden. SAVERS_UPDATE_GOLDEN=1 rewrites the goldens that
// differ (after a change that is meant to change the pictures).

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace support {

// An 8-bit picture: one palette index per pixel, row by row, and the colour (0x00RRGGBB) of
// every index for the PNG.
struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;
  std::array<std::uint32_t, 256> colours{};
};

// The FNV-1a hash of the size and the indices; the colours do not count.
std::uint64_t PictureHash(const IndexedPicture& picture);

// Writes the picture as an indexed PNG; false when it could not be written.
bool WritePng(const IndexedPicture& picture, const std::string& path);

::testing::AssertionResult MatchesGolden(const std::string& name, const IndexedPicture& picture);
// The same with the goldens under `root` instead of tests/.
::testing::AssertionResult MatchesGoldenIn(const std::string& root, const std::string& name,
                                           const IndexedPicture& picture);

}  // namespace support
