// Text and edges. Glyphs come from the font engine, so tests check geometry, not glyph shapes.

#include "gfx_fixture.h"

using namespace gfxtest;

namespace {

struct InkBox {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
};

InkBox Ink(const Canvas& c, COLORREF colour) {
  InkBox b;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      if (GetPixel(c.dc, x, y) != colour) continue;
      b.left = std::min(b.left, x);
      b.top = std::min(b.top, y);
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
  void SetUp() override { SelectObject(c.dc, GetStockObject(ANSI_VAR_FONT)); }
  Canvas c{Format::Rgb32, 80, 50};
};

TEST_F(Text, ExtentGrowsWithTheText) {
  SIZE a{}, b{};
  ASSERT_TRUE(GetTextExtentPoint32A(c.dc, "Hi", 2, &a));
  ASSERT_TRUE(GetTextExtentPoint32A(c.dc, "Hi there", 8, &b));
  EXPECT_GT(a.cx, 4);
  EXPECT_GT(b.cx, a.cx);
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
  const InkBox cell = Ink(c, RGB(0, 0, 255));
  EXPECT_EQ(cell.left, 2);
  EXPECT_EQ(cell.top, 3);
  EXPECT_EQ(cell.right, 2 + s.cx);
  EXPECT_EQ(cell.bottom, 3 + s.cy);
  EXPECT_EQ(cell.count + Ink(c, RGB(255, 255, 255)).count, s.cx * s.cy);
}

TEST_F(Text, DrawTextMeasuresAndPlacesLines) {
  SIZE line{}, widest{};
  GetTextExtentPoint32A(c.dc, "a", 1, &line);
  GetTextExtentPoint32A(c.dc, "ccccc", 5, &widest);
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
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 40, 2);
  PatBlt(c.dc, 0, 0, 80, 50, BLACKNESS);
  DrawTextA(c.dc, "ii", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  ink = Ink(c, RGB(255, 255, 255));
  EXPECT_GE(ink.top, (50 - line.cy) / 2);
  EXPECT_LE(ink.bottom, (50 + line.cy) / 2 + 1);
}

TEST_F(Text, DrawTextWrapsWordsAndClipsToItsRectangle) {
  SIZE word{};
  GetTextExtentPoint32A(c.dc, "word word", 9, &word);
  RECT r{0, 0, word.cx + 2, 0};
  const int h = DrawTextA(c.dc, "word word word word", -1, &r, DT_CALCRECT | DT_WORDBREAK);
  SIZE one{};
  GetTextExtentPoint32A(c.dc, "w", 1, &one);
  EXPECT_EQ(h, 2 * one.cy);
  SetBkMode(c.dc, OPAQUE);
  SetBkColor(c.dc, RGB(0, 0, 255));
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
  ASSERT_TRUE(DrawEdge(c.dc, &r, EDGE_SUNKEN, BF_RECT | BF_MIDDLE));
  EXPECT_EQ(GetPixel(c.dc, 0, 0), GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(GetPixel(c.dc, 9, 9), GetSysColor(COLOR_3DHILIGHT));
  EXPECT_EQ(GetPixel(c.dc, 9, 0), GetSysColor(COLOR_3DHILIGHT));  // the bottom-right colour owns that corner
  EXPECT_EQ(GetPixel(c.dc, 1, 1), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(GetPixel(c.dc, 8, 8), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(GetPixel(c.dc, 5, 5), GetSysColor(COLOR_3DFACE));
  RECT adjusted{0, 0, 10, 10};
  PatBlt(c.dc, 0, 0, 10, 10, BLACKNESS);
  DrawEdge(c.dc, &adjusted, EDGE_ETCHED, BF_RECT | BF_ADJUST);
  EXPECT_EQ(adjusted.left, 2);
  EXPECT_EQ(adjusted.bottom, 8);
  EXPECT_EQ(GetPixel(c.dc, 5, 5), RGB(0, 0, 0));  // no middle
  EXPECT_EQ(GetPixel(c.dc, 0, 5), GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(GetPixel(c.dc, 1, 5), GetSysColor(COLOR_3DHILIGHT));
}
