// Rectangles, ellipses, polygons, Bézier curves and pattern fills.

#include "gfx_fixture.h"

using namespace gfxtest;

// Draws shapes in white and checks which pixels change, mostly against pictures written out by
// hand. Where a shape is too intricate for that, one drawing is checked against another: an
// outline plus an interior against the filled shape, or an XOR drawing against a plain one. The
// tests run for every format that AllFormats gives, apart from the long Bézier test, which uses
// Index8 alone.
class Shapes : public EveryFormat {};

TEST_P(Shapes, RectangleLeavesOutTheRightAndBottomEdge) {
  Canvas c(GetParam(), 8, 6);
  {
    Tools t(c.dc, WhitePen(), WhiteBrush());
    // The box 1..6 by 1..5 gives columns 1 to 5 and rows 1 to 4, outline included.
    Rectangle(c.dc, 1, 1, 6, 5);
  }
  EXPECT_EQ(c.Picture(), Rows({"........", ".#####..", ".#####..", ".#####..", ".#####..", "........"}));
}

TEST_P(Shapes, RectangleWithoutPenIsOnePixelSmaller) {
  Canvas c(GetParam(), 8, 6);
  Tools t(c.dc, nullptr, WhiteBrush());
  // Without a pen the last column and row that the outline would have taken stay empty, so 5 x 4
  // pixels become 4 x 3.
  Rectangle(c.dc, 1, 1, 6, 5);
  EXPECT_EQ(c.Picture(), Rows({"........", ".####...", ".####...", ".####...", "........", "........"}));
}

TEST_P(Shapes, RectangleOutlineWithHollowBrush) {
  Canvas c(GetParam(), 8, 6);
  Tools t(c.dc, WhitePen(), nullptr);
  Rectangle(c.dc, 1, 1, 6, 5);
  EXPECT_EQ(c.Picture(), Rows({"........", ".#####..", ".#...#..", ".#...#..", ".#####..", "........"}));
}

TEST_P(Shapes, EllipseFillsItsBoxSymmetrically) {
  Canvas c(GetParam(), 12, 11);
  Tools t(c.dc, WhitePen(), WhiteBrush());
  // The box is 10 x 10 pixels, columns 1 to 10 and rows 0 to 9, and the ellipse touches all four
  // of its sides.
  Ellipse(c.dc, 1, 0, 11, 10);
  EXPECT_EQ(c.Picture(), Rows({
                             "....####....",
                             "..########..",
                             "..########..",
                             ".##########.",
                             ".##########.",
                             ".##########.",
                             ".##########.",
                             "..########..",
                             "..########..",
                             "....####....",
                             "............",
                         }));
}

TEST_P(Shapes, EllipseOutlineAndInteriorSplitTheFilledShape) {
  Canvas full(GetParam(), 20, 16), outline(GetParam(), 20, 16), inside(GetParam(), 20, 16);
  {
    Tools t(full.dc, WhitePen(), WhiteBrush());
    Ellipse(full.dc, 2, 1, 19, 14);
  }
  {
    Tools t(outline.dc, WhitePen(), nullptr);
    Ellipse(outline.dc, 2, 1, 19, 14);
  }
  {
    // A black pen still claims the rim, which leaves just the interior white. A null pen would not
    // do, because it changes the extent of the filled shape.
    Tools t(inside.dc, CreatePen(PS_SOLID, 0, RGB(0, 0, 0)), WhiteBrush());
    Ellipse(inside.dc, 2, 1, 19, 14);
  }
  int outlineCount = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 20; ++x) {
      const bool f = GetPixel(full.dc, x, y) == RGB(255, 255, 255);
      const bool o = GetPixel(outline.dc, x, y) == RGB(255, 255, 255);
      const bool i = GetPixel(inside.dc, x, y) == RGB(255, 255, 255);
      // Together with the next check this makes outline and interior a partition: no pixel of the
      // full shape is missing and none belongs to both.
      EXPECT_EQ(f, o || i) << x << "," << y;
      EXPECT_FALSE(o && i) << x << "," << y;
      outlineCount += o;
    }
  }
  // Guards against an outline that drew almost nothing, which the partition alone would accept if
  // the interior filled the whole shape.
  EXPECT_GT(outlineCount, 30);
  EXPECT_EQ(GetPixel(outline.dc, 10, 7), RGB(0, 0, 0));
}

TEST_P(Shapes, PolygonFillUsesTheAlternateRuleAndLeavesOutRightAndBottom) {
  const POINT star[] = {{10, 0}, {16, 20}, {0, 7}, {20, 7}, {4, 20}};
  Canvas alternate(GetParam(), 21, 21), winding(GetParam(), 21, 21);
  {
    Tools t(alternate.dc, nullptr, WhiteBrush());
    Polygon(alternate.dc, star, 5);
  }
  {
    Tools t(winding.dc, nullptr, WhiteBrush());
    SetPolyFillMode(winding.dc, WINDING);
    Polygon(winding.dc, star, 5);
  }
  // The star's edges wind twice around its middle. Two is even, so ALTERNATE leaves it out, while
  // WINDING fills wherever the count is not zero. The point (10, 3) lies in the top arm, wound
  // once, and is filled.
  EXPECT_EQ(GetPixel(alternate.dc, 10, 11), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(winding.dc, 10, 11), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(alternate.dc, 10, 3), RGB(255, 255, 255));

  const POINT square[] = {{1, 1}, {6, 1}, {6, 5}, {1, 5}};
  Canvas c(GetParam(), 8, 6);
  Tools t(c.dc, nullptr, WhiteBrush());
  // The corners span 1..6 by 1..5 and the fill covers 5 x 4 pixels: only the far edges are left
  // out, without the further column and row that Rectangle loses without a pen.
  Polygon(c.dc, square, 4);
  EXPECT_EQ(c.Picture(), Rows({"........", ".#####..", ".#####..", ".#####..", ".#####..", "........"}));
}

TEST_P(Shapes, MixIsAppliedOncePerPixelWhereAPolygonOverlapsItself) {
  // A figure that winds twice around its middle: under XOR every covered pixel changes once.
  const POINT loops[] = {{2, 2}, {28, 2}, {28, 24}, {6, 24}, {6, 6}, {24, 6}, {24, 20}, {2, 20}};
  Canvas copied(GetParam(), 30, 26), xored(GetParam(), 30, 26);
  {
    Tools t(copied.dc, WhitePen(3), WhiteBrush());
    SetPolyFillMode(copied.dc, WINDING);
    Polygon(copied.dc, loops, 8);
  }
  {
    Tools t(xored.dc, WhitePen(3), nullptr);
    SetROP2(xored.dc, R2_XORPEN);
    Polygon(xored.dc, loops, 8);  // the wide outline crosses itself
  }
  Canvas outline(GetParam(), 30, 26);
  {
    Tools t(outline.dc, WhitePen(3), nullptr);
    Polygon(outline.dc, loops, 8);
  }
  // On black, XOR with white turns a pixel white once and black again the second time, so any
  // pixel painted twice at a crossing or join would differ from the plain outline.
  EXPECT_EQ(xored.Picture(), outline.Picture());
  Canvas filled(GetParam(), 30, 26);
  {
    Tools t(filled.dc, nullptr, WhiteBrush());
    SetROP2(filled.dc, R2_XORPEN);
    // WINDING brings the twice-wound middle into the fill, where painting once per winding would
    // cancel out.
    SetPolyFillMode(filled.dc, WINDING);
    Polygon(filled.dc, loops, 8);
  }
  Canvas plain(GetParam(), 30, 26);
  {
    Tools t(plain.dc, nullptr, WhiteBrush());
    SetPolyFillMode(plain.dc, WINDING);
    Polygon(plain.dc, loops, 8);
  }
  EXPECT_EQ(filled.Picture(), plain.Picture());
  EXPECT_GT(copied.CountWhite(), 0);
}

TEST_P(Shapes, PatBltOperations) {
  Canvas c(GetParam(), 6, 4);
  PatBlt(c.dc, 1, 1, 3, 2, WHITENESS);
  EXPECT_EQ(c.Picture(), Rows({"......", ".###..", ".###..", "......"}));
  // Inverts rows 0 and 1 only: the empty row turns white and .###.. becomes #...##.
  PatBlt(c.dc, 0, 0, 6, 2, DSTINVERT);
  EXPECT_EQ(c.Picture(), Rows({"######", "#...##", ".###..", "......"}));
  HBRUSH white = WhiteBrush();
  HGDIOBJ old = SelectObject(c.dc, white);
  // Starting from pixel (5, 3), the width of -6 covers columns 5 down to 0 and the height of -2
  // covers rows 3 and 2.
  PatBlt(c.dc, 5, 3, -6, -2, PATINVERT);  // negative extents: from the origin pixel left and up
  EXPECT_EQ(c.Picture(), Rows({"######", "#...##", "#...##", "######"}));
  PatBlt(c.dc, 6, 4, -1, -1, PATINVERT);  // only pixel (6, 4), outside the surface
  EXPECT_EQ(c.Picture(), Rows({"######", "#...##", "#...##", "######"}));
  PatBlt(c.dc, 0, 0, 6, 4, PATCOPY);
  EXPECT_EQ(c.CountWhite(), 24);
  PatBlt(c.dc, 0, 0, 6, 4, BLACKNESS);
  EXPECT_EQ(c.CountWhite(), 0);
  EXPECT_FALSE(PatBlt(c.dc, 0, 0, 6, 4, SRCCOPY));  // needs a source
  SelectObject(c.dc, old);
  DeleteObject(white);
}

TEST_P(Shapes, FillRectIgnoresPenAndMixMode) {
  Canvas c(GetParam(), 6, 4);
  // Under R2_NOP a shape drawn with pen and brush would leave the canvas unchanged, so the white
  // pixels below show that FillRect does not use the mix mode.
  SetROP2(c.dc, R2_NOP);
  const RECT r{1, 1, 4, 3};
  HBRUSH white = WhiteBrush();
  FillRect(c.dc, &r, white);
  DeleteObject(white);
  EXPECT_EQ(c.Picture(), Rows({"......", ".###..", ".###..", "......"}));
  const RECT backwards{4, 3, 1, 1};
  // A rectangle whose right and bottom lie before its left and top covers nothing, so the 3 x 2
  // white pixels remain.
  FillRect(c.dc, &backwards, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(c.CountWhite(), 6);
}

TEST_P(Shapes, PolyBezierRunsFromFirstToLastPoint) {
  Canvas c(GetParam(), 30, 20);
  Tools t(c.dc, WhitePen(), nullptr);
  // Seven points make two curves: the second starts at the first one's end, (28, 18), and runs
  // back to (1, 18).
  const POINT curve[] = {{1, 18}, {5, 0}, {24, 0}, {28, 18}, {20, 19}, {10, 19}, {1, 18}};
  EXPECT_TRUE(PolyBezier(c.dc, curve, 7));
  EXPECT_EQ(GetPixel(c.dc, 1, 18), RGB(255, 255, 255));
  int top = 0;  // the top of the first curve: (14.5, 4.5) at t = 1/2
  for (int y = 4; y <= 5; ++y) {
    // The midpoint weighs the four points 1, 3, 3, 1 over 8, so y is (18 + 0 + 0 + 18) / 8 = 4.5.
    // That falls between pixels, and a hit on one of the four around it is enough.
    for (int x = 14; x <= 15; ++x) top += GetPixel(c.dc, x, y) == RGB(255, 255, 255);
  }
  EXPECT_GT(top, 0);
  for (int y = 0; y < 4; ++y) EXPECT_EQ(GetPixel(c.dc, 14, y), RGB(0, 0, 0));
  // The two curves enclose this point, but PolyBezier only strokes.
  EXPECT_EQ(GetPixel(c.dc, 14, 10), RGB(0, 0, 0));
  EXPECT_FALSE(PolyBezier(c.dc, curve, 5));  // not 3n + 1 points
}

TEST(Bezier, ManyCurvesStrokeOnceLikeThePolylineThroughTheirEnds) {
  // 30000 straight curves running round one rectangle: more points than one batch of the
  // flattening, and under XOR still every pixel changed once.
  const POINT corners[] = {{2, 2}, {29, 2}, {29, 5}, {2, 5}};
  std::vector<POINT> curves{corners[0]}, ends{corners[0]};
  for (int i = 0; i < 30000; ++i) {
    const POINT a = corners[i % 4], b = corners[(i + 1) % 4];
    // The sides are 27 and 3 long, both divisible by 3, so the control points lie exactly on the
    // side: from x = 2 to 29 they are 11 and 20.
    const LONG dx = (b.x - a.x) / 3, dy = (b.y - a.y) / 3;
    curves.insert(curves.end(), {{a.x + dx, a.y + dy}, {a.x + 2 * dx, a.y + 2 * dy}, b});
    ends.push_back(b);
  }
  for (int width : {0, 3}) {
    Canvas bezier(Format::Index8, 32, 8), lines(Format::Index8, 32, 8);
    {
      Tools t(bezier.dc, WhitePen(width), nullptr);
      SetROP2(bezier.dc, R2_XORPEN);
      // The path runs round 7500 times. That is an even number, so XOR applied on each pass would
      // leave the canvas black; the polyline is drawn without XOR to give the expected picture.
      EXPECT_TRUE(PolyBezier(bezier.dc, curves.data(), static_cast<DWORD>(curves.size())));
    }
    {
      Tools t(lines.dc, WhitePen(width), nullptr);
      Polyline(lines.dc, ends.data(), static_cast<int>(ends.size()));
    }
    // Two blank canvases would also compare equal, so the polyline has to have drawn something.
    EXPECT_GT(lines.CountWhite(), 0);
    EXPECT_EQ(bezier.Picture(), lines.Picture()) << "width " << width;
  }
}

// Tests of a derived fixture need their own instantiation; one made for EveryFormat does not run
// them.
INSTANTIATE_TEST_SUITE_P(Formats, Shapes, ::testing::ValuesIn(AllFormats()), FormatName);
