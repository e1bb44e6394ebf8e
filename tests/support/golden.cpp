/*
 * Compares the hash of an indexed picture with the one kept in a text file and turns the outcome
 * into a gtest result. Only the hash decides; the PNGs are written for people to look at and are
 * not read back. Text and PNG are first written under a temporary name and then renamed, so a
 * failure to write the temporary file leaves the old one in place.
 */
#include "golden.h"

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fnv1a.h"

namespace support {

namespace {

// Leading zeros keep the text at 16 digits, which with the closing zero byte fill the 17 chars:
// 255 gives 00000000000000ff.
std::string Hex(std::uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

bool WriteText(const std::filesystem::path& path, const std::string& text) {
  const std::filesystem::path temp = path.string() + ".new";
  {
    // The block closes the stream, and so flushes the text, before the rename.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!(out << text)) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  return !ec;
}

}  // namespace

std::uint64_t PictureHash(const IndexedPicture& picture) {
  Fnv1a hash;
  // The size goes in first, low byte first whatever the machine, so 3x2 and 6x1 pictures with the
  // same indices get different input.
  for (int v : {picture.width, picture.height})
    for (int shift = 0; shift < 32; shift += 8)
      hash.AddByte(static_cast<std::uint8_t>(static_cast<unsigned>(v) >> shift));
  for (std::uint8_t index : picture.indices) hash.AddByte(index);
  return hash.Value();
}

bool WritePng(const IndexedPicture& picture, const std::string& path) {
  // The row copies below rely on this check: with too few indices they would read past the end.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.indices.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height))
    return false;
  QImage image(picture.width, picture.height, QImage::Format_Indexed8);
  QList<QRgb> table;
  for (std::uint32_t c : picture.colours) table.push_back(0xff000000u | c);
  image.setColorTable(table);
  // Copied row by row because QImage pads its lines to a multiple of four bytes: a width of 3
  // takes 4.
  for (int y = 0; y < picture.height; ++y)
    std::copy_n(picture.indices.data() + static_cast<std::size_t>(y) * picture.width, picture.width, image.scanLine(y));
  const std::string temp = path + ".new.png";
  if (!image.save(QString::fromStdString(temp), "PNG")) return false;
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  return !ec;
}

::testing::AssertionResult MatchesGolden(const std::string& name, const IndexedPicture& picture) {
  return MatchesGoldenIn(GOLDEN_ROOT, name, picture);
}

::testing::AssertionResult MatchesGoldenIn(const std::string& root, const std::string& name,
                                           const IndexedPicture& picture) {
  const std::filesystem::path base = std::filesystem::path(root) / name;
  const std::string actual = Hex(PictureHash(picture));
  const std::string goldenText = base.string() + ".txt";
  const std::string goldenPng = base.string() + ".png";
  const std::string actualPng = base.string() + "-ACTUAL.png";
  std::error_code ec;
  std::filesystem::create_directories(base.parent_path(), ec);

  std::string expected;
  // A missing file leaves the text empty, which never equals a 16-digit hash; >> also stops before
  // the newline that WriteText was given.
  if (std::ifstream in(goldenText); in) in >> expected;
  if (expected == actual) {
    // A match clears the picture an earlier failure left behind.
    std::filesystem::remove(actualPng, ec);
    return ::testing::AssertionSuccess();
  }
  const char* update = std::getenv("SAVERS_UPDATE_GOLDEN");
  if (expected.empty() || (update != nullptr && std::string(update) == "1")) {
    WriteText(goldenText, actual + "\n");
    WritePng(picture, goldenPng);
    std::filesystem::remove(actualPng, ec);
    if (!expected.empty()) return ::testing::AssertionSuccess() << "golden " << name << " rewritten";
    return ::testing::AssertionFailure() << "no golden picture for " << name << ": written " << goldenPng
                                         << " (look at it, then commit it with " << goldenText << ")";
  }
  WritePng(picture, actualPng);
  return ::testing::AssertionFailure() << "picture " << name << " changed: hash " << actual << ", golden " << expected
                                       << "; see " << actualPng << " beside " << goldenPng;
}

}  // namespace support
