// 8-bit device-independent bitmaps: headers and scan ranges that Windows refuses or trims,
// colour tables shorter than the pixel values, and palette-index tables on both displays.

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
