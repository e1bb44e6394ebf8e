// Device-independent bitmaps: headers and scan ranges that Windows refuses or trims,
// colour tables shorter than the pixel values, palette-index tables on both displays, and
// 32-bit true-colour bitmaps on every format.

#include <climits>
#include <vector>

#include "gfx_fixture.h"

using namespace gfxtest;

namespace {

struct BadHeader {
  const char* name;
  void (*spoil)(BITMAPINFOHEADER&);
};

const BadHeader kBadHeaders[] = {
    {"SizeZero", [](BITMAPINFOHEADER& h) { h.biSize = 0; }},
    {"SizeHuge", [](BITMAPINFOHEADER& h) { h.biSize = 0xFFFFFFF0u; }},
    {"WidthZero", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
    {"WidthNegative", [](BITMAPINFOHEADER& h) { h.biWidth = -4; }},
    {"WidthHuge", [](BITMAPINFOHEADER& h) { h.biWidth = INT_MAX; }},
    {"HeightZero", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }},
    {"HeightMostNegative", [](BITMAPINFOHEADER& h) { h.biHeight = INT_MIN; }},
    {"HeightHuge", [](BITMAPINFOHEADER& h) { h.biHeight = INT_MAX; }},
    {"NoPlanes", [](BITMAPINFOHEADER& h) { h.biPlanes = 0; }},
    {"RunLengthEncoded", [](BITMAPINFOHEADER& h) { h.biCompression = 1; }},
};

class DibBadHeader : public ::testing::TestWithParam<BadHeader> {};

}  // namespace

TEST_P(DibBadHeader, IsRefusedAndDrawsNothing) {
  Canvas c(Format::PaletteDisplay, 4, 4);
  HPALETTE p = RealiseTestPalette(c.dc);
  PalDib dib(4, 4);
  GetParam().spoil(dib.header);
  const std::vector<BYTE> bits(64, 9);
  EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 4, 4, 0, 0, 4, 4, bits.data(), dib.Info(), DIB_PAL_COLORS, SRCCOPY), 0);
  EXPECT_EQ(SetDIBitsToDevice(c.dc, 0, 0, 4, 4, 0, 0, 0, 4, bits.data(), dib.Info(), DIB_PAL_COLORS), 0);
  EXPECT_EQ(c.Picture(), Rows({"....", "....", "....", "...."}));
  DeleteObject(p);
}

INSTANTIATE_TEST_SUITE_P(Dib, DibBadHeader, ::testing::ValuesIn(kBadHeaders),
                         [](const ::testing::TestParamInfo<BadHeader>& p) { return p.param.name; });

TEST(Dib, BadCallsFailWithoutReadingPastTheBits) {
  Canvas c(Format::PaletteDisplay, 4, 2);
  HPALETTE p = RealiseTestPalette(c.dc);
  PalDib dib(4, 2);
  const BYTE bits[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 4, 2, 0, 0, 4, 2, nullptr, dib.Info(), DIB_PAL_COLORS, SRCCOPY), 0);
  EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 4, 2, 0, 0, 4, 2, bits, nullptr, DIB_PAL_COLORS, SRCCOPY), 0);
  EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 4, 2, 0, 0, 4, 2, bits, dib.Info(), 7, SRCCOPY), 0);
  EXPECT_EQ(StretchDIBits(nullptr, 0, 0, 4, 2, 0, 0, 4, 2, bits, dib.Info(), DIB_PAL_COLORS, SRCCOPY), 0);
  // Scan ranges past the bitmap give nothing; a range running past its top is trimmed.
  EXPECT_EQ(SetDIBitsToDevice(c.dc, 0, 0, 4, 2, 0, 0, 2, 1, bits, dib.Info(), DIB_PAL_COLORS), 0);
  EXPECT_EQ(SetDIBitsToDevice(c.dc, 0, 0, 4, 2, 0, 0, UINT_MAX, 1, bits, dib.Info(), DIB_PAL_COLORS), 0);
  EXPECT_EQ(c.Picture(), Rows({"....", "...."}));
  EXPECT_EQ(SetDIBitsToDevice(c.dc, 0, 0, 4, 2, 0, 0, 1, UINT_MAX, bits, dib.Info(), DIB_PAL_COLORS), 1);
  EXPECT_EQ(GetPixel(c.dc, 0, 0), Entry(1));  // the top row is scan line 1, the first one given
  EXPECT_EQ(GetPixel(c.dc, 0, 1), RGB(0, 0, 0));
  // Source rectangles far outside the bitmap, and extreme extents, read nothing.
  PatBlt(c.dc, 0, 0, 4, 2, BLACKNESS);
  StretchDIBits(c.dc, 0, 0, 4, 2, INT_MAX - 2, INT_MIN + 2, 4, 2, bits, dib.Info(), DIB_PAL_COLORS, SRCCOPY);
  StretchDIBits(c.dc, 0, 0, INT_MIN, INT_MAX, 0, 0, INT_MIN, INT_MIN, bits, dib.Info(), DIB_PAL_COLORS, SRCCOPY);
  SetDIBitsToDevice(c.dc, 0, 0, 4, 2, INT_MIN, INT_MAX, 0, 2, bits, dib.Info(), DIB_PAL_COLORS);
  EXPECT_EQ(c.Picture(), Rows({"....", "...."}));
  DeleteObject(p);
}

TEST(Dib, ColourTableSizeFollowsTheCountUsedAndTheBitDepth) {
  Canvas c(Format::PaletteDisplay, 4, 1);
  HPALETTE p = RealiseTestPalette(c.dc);
  PalDib dib(4, 1);
  // Two table entries: pixel values 0 and 1 take them, values past the table show black.
  dib.header.biClrUsed = 2;
  dib.table[0] = 40;
  dib.table[1] = 41;
  const BYTE bits[4] = {1, 0, 2, 200};
  ASSERT_EQ(StretchDIBits(c.dc, 0, 0, 4, 1, 0, 0, 4, 1, bits, dib.Info(), DIB_PAL_COLORS, SRCCOPY), 1);
  EXPECT_EQ(GetPixel(c.dc, 0, 0), Entry(41));
  EXPECT_EQ(GetPixel(c.dc, 1, 0), Entry(40));
  EXPECT_EQ(GetPixel(c.dc, 2, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 3, 0), RGB(0, 0, 0));
  // A count above what 8 bits can index is cut to 256 entries, not refused.
  dib.header.biClrUsed = 0xFFFFFFFFu;
  const BYTE more[4] = {3, 235, 7, 8};
  EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 4, 1, 0, 0, 4, 1, more, dib.Info(), DIB_PAL_COLORS, SRCCOPY), 1);
  EXPECT_EQ(GetPixel(c.dc, 1, 0), Entry(235));
  DeleteObject(p);
}

TEST(Dib, PaletteIndexTableOnATrueColourDisplayShowsTheLogicalColoursOfTheDrawingMoment) {
  Canvas c(Format::TrueColorDisplay, 3, 2);
  HPALETTE p = RealiseTestPalette(c.dc);
  PalDib dib(3, -2);  // top-down
  const BYTE bits[8] = {0, 100, 235, 0, 5, 6, 7, 0};
  ASSERT_EQ(StretchDIBits(c.dc, 0, 0, 3, 2, 0, 0, 3, 2, bits, dib.Info(), DIB_PAL_COLORS, SRCCOPY), 2);
  EXPECT_EQ(GetPixel(c.dc, 1, 0), Entry(100));
  EXPECT_EQ(GetPixel(c.dc, 2, 1), Entry(7));
  // Without a hardware palette, animating changes later drawing only.
  const PALETTEENTRY red{255, 0, 0, PC_RESERVED};
  EXPECT_TRUE(AnimatePalette(p, 100, 1, &red));
  EXPECT_EQ(GetPixel(c.dc, 1, 0), Entry(100));
  StretchDIBits(c.dc, 0, 0, 3, 1, 0, 0, 3, 1, bits, dib.Info(), DIB_PAL_COLORS, SRCCOPY);
  EXPECT_EQ(GetPixel(c.dc, 1, 0), RGB(255, 0, 0));
  DeleteObject(p);
}

namespace {

// A 32-bit BI_RGB header of w x h (negative h: top-down).
BITMAPINFO TrueColourHeader(int w, int h) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// Pixels as stored: blue, green, red and an unused byte, which must not matter.
constexpr DWORD W = 0xAAFFFFFFu, B = 0x55000000u;

class TrueColourDib : public ::testing::TestWithParam<Format> {};

}  // namespace

TEST_P(TrueColourDib, DrawsOnEveryFormatInBothRowOrders) {
  Canvas c(GetParam(), 4, 2);
  const DWORD topDown[8] = {W, B, B, W,  //
                            B, W, W, B};
  const BITMAPINFO down = TrueColourHeader(4, -2);
  EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 4, 2, 0, 0, 4, 2, topDown, &down, DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(c.Picture(), Rows({"#..#", ".##."}));
  // The same rows stored bottom-up, through the scan-line call; a palette-index usage has no
  // table to apply to true-colour pixels.
  PatBlt(c.dc, 0, 0, 4, 2, BLACKNESS);
  const DWORD bottomUp[8] = {B, W, W, B,  //
                             W, B, B, W};
  const BITMAPINFO up = TrueColourHeader(4, 2);
  EXPECT_EQ(SetDIBitsToDevice(c.dc, 0, 0, 4, 2, 0, 0, 0, 2, bottomUp, &up, DIB_PAL_COLORS), 2);
  EXPECT_EQ(c.Picture(), Rows({"#..#", ".##."}));
  // Stretched twice as wide from the left half of the top row, mirrored.
  PatBlt(c.dc, 0, 0, 4, 2, BLACKNESS);
  EXPECT_EQ(StretchDIBits(c.dc, 3, 0, -4, 1, 0, 0, 2, 1, topDown, &down, DIB_RGB_COLORS, SRCCOPY), 1);
  EXPECT_EQ(c.Picture(), Rows({"..##", "...."}));
}

INSTANTIATE_TEST_SUITE_P(Dib, TrueColourDib, ::testing::ValuesIn(AllFormats()),
                         [](const ::testing::TestParamInfo<Format>& p) { return Name(p.param); });

TEST(Dib, TrueColourPixelsKeepTheirColourOnATrueColourDisplayAndTakeTheNearestEntryOnAPaletteOne) {
  const DWORD bits[3] = {0x00123456u, 0x00FF0000u, 0x00FE0101u};
  const BITMAPINFO info = TrueColourHeader(3, 1);
  Canvas rgb(Format::TrueColorDisplay, 3, 1);
  ASSERT_EQ(StretchDIBits(rgb.dc, 0, 0, 3, 1, 0, 0, 3, 1, bits, &info, DIB_RGB_COLORS, SRCCOPY), 1);
  EXPECT_EQ(GetPixel(rgb.dc, 0, 0), RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(GetPixel(rgb.dc, 1, 0), RGB(0xFF, 0, 0));
  Canvas palette(Format::PaletteDisplay, 3, 1);
  ASSERT_EQ(StretchDIBits(palette.dc, 0, 0, 3, 1, 0, 0, 3, 1, bits, &info, DIB_RGB_COLORS, SRCCOPY), 1);
  EXPECT_EQ(GetPixel(palette.dc, 1, 0), RGB(0xFF, 0, 0));  // a static colour
  EXPECT_EQ(GetPixel(palette.dc, 2, 0), RGB(0xFF, 0, 0));  // its nearest
}

TEST(Dib, OtherDepthsAndBitFieldsAreRefused) {
  Canvas c(Format::TrueColorDisplay, 2, 1);
  const DWORD bits[2] = {W, W};
  for (int depth : {1, 4, 16, 24}) {
    BITMAPINFO info = TrueColourHeader(2, 1);
    info.bmiHeader.biBitCount = static_cast<WORD>(depth);
    EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 2, 1, 0, 0, 2, 1, bits, &info, DIB_RGB_COLORS, SRCCOPY), 0) << depth;
  }
  BITMAPINFO fields = TrueColourHeader(2, 1);
  fields.bmiHeader.biCompression = 3;  // BI_BITFIELDS
  EXPECT_EQ(SetDIBitsToDevice(c.dc, 0, 0, 2, 1, 0, 0, 0, 1, bits, &fields, DIB_RGB_COLORS), 0);
  EXPECT_EQ(c.Picture(), Rows({".."}));
}
