// Text and edges. Glyphs come from the font engine, so tests check geometry, not glyph shapes.

#include <string>
#include <vector>

#include "gfx_fixture.h"

using namespace gfxtest;

namespace {

// Checks text by its geometry: the size that measuring reports is set against the bounds and
// number of pixels that drawing leaves in one colour. Text and background get different colours,
// so ink and cell can be counted apart on a black canvas. Further tests cover edges, extreme
// lengths and font heights, and an overlay on a palette display whose colours must hold while the
// palette around it is animated.
struct InkBox {
  // The starting values are reversed extremes, so the first matching pixel sets all four sides.
  // Without a match the count stays 0 and the sides mean nothing.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
};

InkBox Ink(const Canvas& c, COLORREF colour) {
  InkBox b;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      if (GetPixel(c.dc, x, y) != colour) continue;
      b.left = std::min(b.left, x);
      b.top = std::min(b.top, y);
      // Right and bottom are one past the last pixel, as in a RECT, so they compare directly with
      // a position plus an extent.
      b.right = std::max(b.right, x + 1);
      b.bottom = std::max(b.bottom, y + 1);
      ++b.count;
    }
  }
  return b;
}

}  // namespace

class Text : public ::testing::Test {
 protected:
  // Measuring and drawing both use the selected font, so it is chosen before a test takes any
  // extent.
  void SetUp() override { SelectObject(c.dc, GetStockObject(ANSI_VAR_FONT)); }
  Canvas c{Format::Rgb32, 80, 50};
};

TEST_F(Text, ExtentGrowsWithTheText) {
  SIZE a{}, b{};
  ASSERT_TRUE(GetTextExtentPoint32A(c.dc, "Hi", 2, &a));
  ASSERT_TRUE(GetTextExtentPoint32A(c.dc, "Hi there", 8, &b));
  EXPECT_GT(a.cx, 4);
  EXPECT_GT(b.cx, a.cx);
  // The height is that of the font's line, the same tmHeight reported below, and does not depend
  // on the characters.
  EXPECT_EQ(a.cy, b.cy);
  EXPECT_GE(a.cy, 10);
  EXPECT_LE(a.cy, 20);
  TEXTMETRICA tm{};
  ASSERT_TRUE(GetTextMetricsA(c.dc, &tm));
  EXPECT_EQ(tm.tmHeight, a.cy);
  EXPECT_FALSE(GetTextExtentPoint32A(c.dc, nullptr, 3, &a));
}

TEST_F(Text, TransparentTextDrawsSolidInkInsideItsCell) {
  SetBkMode(c.dc, TRANSPARENT);
  SetTextColor(c.dc, RGB(255, 255, 255));
  SIZE s{};
  GetTextExtentPoint32A(c.dc, "Hello", 5, &s);
  ASSERT_TRUE(TextOutA(c.dc, 5, 7, "Hello", 5));
  const InkBox ink = Ink(c, RGB(255, 255, 255));
  EXPECT_GT(ink.count, 20);
  EXPECT_GE(ink.left, 5);
  EXPECT_GE(ink.top, 7);
  EXPECT_LE(ink.right, 5 + s.cx);
  EXPECT_LE(ink.bottom, 7 + s.cy);
  EXPECT_EQ(Ink(c, RGB(0, 0, 0)).count + ink.count, 80 * 50);  // no other shades: no antialiasing
}

TEST_F(Text, OpaqueTextFillsItsCellWithTheBackground) {
  SetBkMode(c.dc, OPAQUE);
  SetBkColor(c.dc, RGB(0, 0, 255));
  SetTextColor(c.dc, RGB(255, 255, 255));
  SIZE s{};
  GetTextExtentPoint32A(c.dc, "Wide", 4, &s);
  TextOutA(c.dc, 2, 3, "Wide", 4);
  // The background has to reach all four sides of the cell for these bounds to equal the measured
  // extent.
  const InkBox cell = Ink(c, RGB(0, 0, 255));
  EXPECT_EQ(cell.left, 2);
  EXPECT_EQ(cell.top, 3);
  EXPECT_EQ(cell.right, 2 + s.cx);
  EXPECT_EQ(cell.bottom, 3 + s.cy);
  // Background and ink together must fill the cell exactly. Ink outside the cell would make the
  // sum too large, and a pixel of a third colour inside would make it too small.
  EXPECT_EQ(cell.count + Ink(c, RGB(255, 255, 255)).count, s.cx * s.cy);
}

TEST_F(Text, DrawTextMeasuresAndPlacesLines) {
  SIZE line{}, widest{};
  GetTextExtentPoint32A(c.dc, "a", 1, &line);
  GetTextExtentPoint32A(c.dc, "ccccc", 5, &widest);
  // The rectangle starts empty; DT_CALCRECT keeps its left and top and sets the right from the
  // widest line and the bottom from the number of lines.
  RECT r{4, 6, 4, 6};
  EXPECT_EQ(DrawTextA(c.dc, "a\nbb\nccccc", -1, &r, DT_CALCRECT), 3 * line.cy);
  EXPECT_EQ(r.right, 4 + widest.cx);
  EXPECT_EQ(r.bottom, 6 + 3 * line.cy);
  EXPECT_EQ(Ink(c, RGB(255, 255, 255)).count, 0);  // measuring draws nothing

  // Centred, and DT_VCENTER without DT_SINGLELINE starts at the top.
  SetBkMode(c.dc, TRANSPARENT);
  SetTextColor(c.dc, RGB(255, 255, 255));
  RECT box{0, 0, 80, 50};
  DrawTextA(c.dc, "ii\nii", -1, &box, DT_CENTER | DT_VCENTER);
  InkBox ink = Ink(c, RGB(255, 255, 255));
  EXPECT_LT(ink.top, line.cy);
  // The tolerance leaves room for rounding and for the blank columns beside the glyphs, as only
  // ink is measured.
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 40, 2);
  // Wipes the first text, whose ink would otherwise count in the next measurement.
  PatBlt(c.dc, 0, 0, 80, 50, BLACKNESS);
  DrawTextA(c.dc, "ii", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  ink = Ink(c, RGB(255, 255, 255));
  EXPECT_GE(ink.top, (50 - line.cy) / 2);
  EXPECT_LE(ink.bottom, (50 + line.cy) / 2 + 1);
}

TEST_F(Text, DrawTextWrapsWordsAndClipsToItsRectangle) {
  SIZE word{};
  GetTextExtentPoint32A(c.dc, "word word", 9, &word);
  // Two words and 2 spare pixels fit across, so four words break into two lines. The zero height
  // does not matter, because DT_CALCRECT sets it.
  RECT r{0, 0, word.cx + 2, 0};
  const int h = DrawTextA(c.dc, "word word word word", -1, &r, DT_CALCRECT | DT_WORDBREAK);
  SIZE one{};
  GetTextExtentPoint32A(c.dc, "w", 1, &one);
  EXPECT_EQ(h, 2 * one.cy);
  SetBkMode(c.dc, OPAQUE);
  SetBkColor(c.dc, RGB(0, 0, 255));
  // Only 5 pixels high and 10 wide, less than one line needs, so without DT_NOCLIP the text must
  // be cut at the right and the bottom.
  RECT small{10, 10, 20, 15};
  DrawTextA(c.dc, "clipped text", -1, &small, DT_LEFT);
  const InkBox cell = Ink(c, RGB(0, 0, 255));
  EXPECT_GE(cell.left, 10);
  EXPECT_LE(cell.right, 20);
  EXPECT_LE(cell.bottom, 15);
}

TEST(Edges, SunkenEdgeWithMiddleUsesTheSystemColours) {
  Canvas c(Format::Rgb32, 10, 10);
  RECT r{0, 0, 10, 10};
  // The edge is two rings, one pixel each: the outer at 0 and 9, the inner at 1 and 8. BF_MIDDLE
  // fills what lies within them.
  ASSERT_TRUE(DrawEdge(c.dc, &r, EDGE_SUNKEN, BF_RECT | BF_MIDDLE));
  EXPECT_EQ(GetPixel(c.dc, 0, 0), GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(GetPixel(c.dc, 9, 9), GetSysColor(COLOR_3DHILIGHT));
  EXPECT_EQ(GetPixel(c.dc, 9, 0), GetSysColor(COLOR_3DHILIGHT));  // the bottom-right colour owns that corner
  EXPECT_EQ(GetPixel(c.dc, 1, 1), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(GetPixel(c.dc, 8, 8), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(GetPixel(c.dc, 5, 5), GetSysColor(COLOR_3DFACE));
  RECT adjusted{0, 0, 10, 10};
  // Clears the face colour, so that a middle left unpainted shows as black.
  PatBlt(c.dc, 0, 0, 10, 10, BLACKNESS);
  DrawEdge(c.dc, &adjusted, EDGE_ETCHED, BF_RECT | BF_ADJUST);
  // BF_ADJUST moves each side in by the two rings, turning 0..10 into 2..8.
  EXPECT_EQ(adjusted.left, 2);
  EXPECT_EQ(adjusted.bottom, 8);
  EXPECT_EQ(GetPixel(c.dc, 5, 5), RGB(0, 0, 0));  // no middle
  EXPECT_EQ(GetPixel(c.dc, 0, 5), GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(GetPixel(c.dc, 1, 5), GetSysColor(COLOR_3DHILIGHT));
}

TEST_F(Text, LengthsFollowTheWindowsConventions) {
  SIZE s{1, 1};
  // Unlike DrawTextA, this call takes no negative length as a request to find the end of the
  // string.
  EXPECT_FALSE(GetTextExtentPoint32A(c.dc, "abc", -1, &s));
  ASSERT_TRUE(GetTextExtentPoint32A(c.dc, "", 0, &s));
  EXPECT_EQ(s.cx, 0);
  // An empty text has no width but still reports the height of a line, which the checks below use
  // as their unit.
  const int lineHeight = s.cy;
  // -1 (and any negative length) reads up to the terminating zero.
  RECT a{0, 0, 0, 0}, b{0, 0, 0, 0};
  EXPECT_EQ(DrawTextA(c.dc, "ab\ncd", -1, &a, DT_CALCRECT), 2 * lineHeight);
  EXPECT_EQ(DrawTextA(c.dc, "ab\ncd", -7, &b, DT_CALCRECT), 2 * lineHeight);
  EXPECT_EQ(a.right, b.right);
  // A zero length draws and measures nothing; an empty string measures as no width.
  RECT r{3, 4, 50, 40};
  EXPECT_EQ(DrawTextA(c.dc, "abc", 0, &r, DT_CALCRECT), 0);
  EXPECT_EQ(r.right, 50);
  EXPECT_EQ(r.bottom, 40);
  EXPECT_EQ(DrawTextA(c.dc, "", -1, &r, DT_CALCRECT), lineHeight);
  EXPECT_EQ(r.right, 3);
  EXPECT_EQ(r.bottom, 4);
  RECT single{3, 4, 50, 40};
  // The same empty string without DT_SINGLELINE collapsed the rectangle to its corner (3, 4); here
  // it keeps the height of one line.
  DrawTextA(c.dc, "", -1, &single, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(single.bottom, 4 + lineHeight);
  EXPECT_EQ(DrawTextA(c.dc, nullptr, 3, &r, 0), 0);
  EXPECT_FALSE(TextOutA(c.dc, 0, 0, "abc", -1));
}

TEST_F(Text, VeryLongTextDrawsWithinTheSurface) {
  const std::string text(200000, 'W');
  SetBkMode(c.dc, OPAQUE);
  SetBkColor(c.dc, RGB(0, 0, 255));
  SetTextColor(c.dc, RGB(255, 255, 255));
  // Starting at -10 puts column 0 inside the text, and even at one pixel a character the string
  // would run far beyond column 79.
  ASSERT_TRUE(TextOutA(c.dc, -10, 0, text.c_str(), static_cast<int>(text.size())));
  SIZE s{};
  GetTextExtentPoint32A(c.dc, "W", 1, &s);
  // The whole first rows are text cells: background and ink, nothing else.
  for (int x = 0; x < 80; ++x) {
    // Black here would mean a part of the row that the text never reached.
    const COLORREF p = GetPixel(c.dc, x, s.cy / 2);
    EXPECT_TRUE(p == RGB(0, 0, 255) || p == RGB(255, 255, 255)) << x;
  }
}

TEST_F(Text, FontHeightsAtTheEndsOfTheRangeMeasureAsTheLargestAndSmallestSizes) {
  // The sign selects whether the height means the characters or the whole cell. INT_MIN has no
  // positive counterpart in an int, so simply negating it would overflow.
  for (const int height : {INT_MIN, -1000000, 1000000, INT_MAX}) {
    HFONT font = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    ASSERT_NE(font, nullptr);
    HGDIOBJ old = SelectObject(c.dc, font);
    SIZE s{};
    EXPECT_TRUE(GetTextExtentPoint32A(c.dc, "W", 1, &s)) << height;
    EXPECT_GT(s.cy, 100) << height;
    EXPECT_LE(s.cy, 2000) << height;
    // A font must be out of the DC before it is deleted.
    SelectObject(c.dc, old);
    DeleteObject(font);
  }
}

// The overlay boxes of the palette saver: framed, filled and lettered in static colours on the
// palette display, so that animating the palette does not change them, and erased to entry 0.
TEST(Overlay, BoxOnThePaletteDisplayKeepsItsColoursWhileThePaletteAnimates) {
  Canvas c(Format::PaletteDisplay, 120, 60);
  // LOGPALETTE already holds one entry, so the block has space for one more than the 236 used.
  std::vector<BYTE> block(sizeof(LOGPALETTE) + 236 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 236;
  for (int i = 0; i < 236; ++i) lp->palPalEntry[i] = {BYTE(i), 0, 0, PC_RESERVED};
  HPALETTE p = CreatePalette(lp);
  EXPECT_EQ(SelectPalette(c.dc, p, FALSE), GetStockObject(DEFAULT_PALETTE));
  // Reserved entries are not shared, so each of the 236 takes its own place in the hardware
  // palette, beside the 20 static colours.
  EXPECT_EQ(RealizePalette(c.dc), 236u);
  SelectObject(c.dc, GetStockObject(ANSI_VAR_FONT));
  // PALETTEINDEX names entry 50 itself rather than its present colour, so the pixels filled with
  // it follow the animation.
  HBRUSH background = CreateSolidBrush(PALETTEINDEX(50));
  const RECT all{0, 0, 120, 60};
  FillRect(c.dc, &all, background);
  DeleteObject(background);

  RECT box{10, 5, 110, 55};
  DrawEdge(c.dc, &box, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
  // Inset by 8 and 6 pixels, the two frames leave a strip of plain face between the etched frame
  // and the outer edge.
  RECT inner{18, 13, 102, 47}, etched{16, 11, 104, 49};
  DrawEdge(c.dc, &inner, EDGE_RAISED, BF_RECT);
  DrawEdge(c.dc, &etched, EDGE_ETCHED, BF_RECT);
  SetBkMode(c.dc, TRANSPARENT);
  DrawTextA(c.dc, "Set\nName", -1, &inner, DT_CENTER | DT_VCENTER);
  auto snapshot = [&] {
    std::vector<COLORREF> out;
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 120; ++x) out.push_back(GetPixel(c.dc, x, y));
    }
    return out;
  };
  const std::vector<COLORREF> before = snapshot();
  // Row 50 lies in that strip: the etched frame ends before row 49 and the outer edge begins at
  // row 53.
  EXPECT_EQ(GetPixel(c.dc, 60, 30 + 20), GetSysColor(COLOR_3DFACE));
  int ink = 0;
  // These limits are the inside of the inner frame, 18..102 by 13..47 less its two-pixel edge, so
  // dark frame lines are not taken for text.
  for (int y = 15; y < 45; ++y) {
    for (int x = 20; x < 100; ++x) ink += GetPixel(c.dc, x, y) == RGB(0, 0, 0);
  }
  EXPECT_GT(ink, 10);  // the text, in the DC's default black

  std::vector<PALETTEENTRY> green(236, PALETTEENTRY{0, 255, 0, PC_RESERVED});
  // Nothing is redrawn between the snapshots, so any change comes from the palette entries alone.
  AnimatePalette(p, 0, 236, green.data());
  const std::vector<COLORREF> after = snapshot();
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 120; ++x) {
      const bool inBox = x >= 10 && x < 110 && y >= 5 && y < 55;
      const std::size_t i = static_cast<std::size_t>(y) * 120 + x;
      if (inBox) {
        // The box uses static colours, which the animation does not touch.
        EXPECT_EQ(after[i], before[i]) << x << "," << y;
      } else {
        // These pixels keep their index, but its entry went from dark red to green.
        EXPECT_EQ(after[i], RGB(0, 255, 0)) << x << "," << y;
      }
    }
  }
  // Removing the box: the stock black brush paints entry 0.
  FillRect(c.dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  PALETTEENTRY hw{};
  GetSystemPaletteEntries(c.dc, 0, 1, &hw);
  // Comparing with hardware entry 0 as well as with black ties the erased box to the palette, not
  // just to a colour.
  EXPECT_EQ(GetPixel(c.dc, 60, 30), RGB(hw.peRed, hw.peGreen, hw.peBlue));
  EXPECT_EQ(GetPixel(c.dc, 60, 30), RGB(0, 0, 0));
  // Puts the default palette back first, so the palette is no longer selected when it is deleted.
  SelectPalette(c.dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteObject(p);
}
