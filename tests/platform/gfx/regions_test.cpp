// Regions and the DC's clip region.

#include "gfx_fixture.h"

using namespace gfxtest;

// Checks how regions combine, move and compare, and how a DC clips drawing with them. The
// parameterised test probes one pair of squares under the five combine modes. Two tests then
// require PtInRegion to agree, pixel by pixel, with what a fill of the same outline painted. The
// clip tests narrow the clip in steps, paint through it and read the picture back, so each
// expected picture there builds on the one before.
struct CombineCase {
  int mode;
  int kind;
  // Each point stands for one part of the plane: (2,2) lies only in the first square, (7,7) in
  // both, (12,12) only in the second and (12,2) in neither.
  bool at2_2, at7_7, at12_12, at12_2;
};

class Combine : public ::testing::TestWithParam<CombineCase> {};

TEST_P(Combine, TwoOverlappingRectangles) {
  const CombineCase& c = GetParam();
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), out = CreateRectRgn(0, 0, 0, 0);
  // The kind tells whether one rectangle is enough: AND leaves the square from 5 to 10, which is
  // simple, while DIFF leaves an L shape, which is complex.
  EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.kind);
  EXPECT_EQ(PtInRegion(out, 2, 2) != 0, c.at2_2);
  EXPECT_EQ(PtInRegion(out, 7, 7) != 0, c.at7_7);
  EXPECT_EQ(PtInRegion(out, 12, 12) != 0, c.at12_12);
  EXPECT_EQ(PtInRegion(out, 12, 2) != 0, c.at12_2);
  for (HRGN r : {a, b, out}) DeleteObject(r);
}

INSTANTIATE_TEST_SUITE_P(Regions, Combine,
                         ::testing::Values(CombineCase{RGN_AND, SIMPLEREGION, false, true, false, false},
                                           CombineCase{RGN_OR, COMPLEXREGION, true, true, true, false},
                                           CombineCase{RGN_XOR, COMPLEXREGION, true, false, true, false},
                                           CombineCase{RGN_DIFF, COMPLEXREGION, true, false, false, false},
                                           CombineCase{RGN_COPY, SIMPLEREGION, true, true, false, false}),
                         [](const auto& p) {
                           switch (p.param.mode) {
                             case RGN_AND: return "And";
                             case RGN_OR: return "Or";
                             case RGN_XOR: return "Xor";
                             case RGN_DIFF: return "Diff";
                             default: return "Copy";
                           }
                         });

TEST(Regions, EdgesOffsetBoxAndEquality) {
  HRGN r = CreateRectRgn(10, 10, 2, 3);  // corners in either order
  RECT box;
  // The swapped corners are put in order, giving the box (2,3)-(10,10).
  EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.bottom, 10);
  EXPECT_TRUE(PtInRegion(r, 2, 3));
  EXPECT_FALSE(PtInRegion(r, 10, 5));  // right edge excluded
  // The box becomes (7,0)-(15,7), so (14,6) is its last pixel inside.
  EXPECT_EQ(OffsetRgn(r, 5, -3), SIMPLEREGION);
  EXPECT_TRUE(PtInRegion(r, 14, 6));
  HRGN same = CreateRectRgn(7, 0, 15, 7);
  EXPECT_TRUE(EqualRgn(r, same));
  HRGN empty = CreateRectRgn(0, 0, 0, 5);
  EXPECT_EQ(GetRgnBox(empty, &box), NULLREGION);
  // Equal regions cancel out under XOR. The destination may be a region already in use; its old
  // content is replaced.
  EXPECT_EQ(CombineRgn(empty, r, same, RGN_XOR), NULLREGION);
  for (HRGN h : {r, same, empty}) DeleteObject(h);
}

TEST(Regions, EllipticRegionCoversTheEllipseFilledWithoutAPen) {
  // Like every region (and a shape filled without a pen) it leaves out the box's right column
  // and bottom row.
  Canvas c(Format::Rgb32, 24, 18);
  Tools t(c.dc, nullptr, WhiteBrush());
  Ellipse(c.dc, 1, 2, 22, 17);
  HRGN r = CreateEllipticRgn(1, 2, 22, 17);
  // The loop covers the whole canvas, so a pixel painted outside the region fails as well as one
  // missing inside it.
  for (int y = 0; y < 18; ++y) {
    for (int x = 0; x < 24; ++x) EXPECT_EQ(GetPixel(c.dc, x, y) == RGB(255, 255, 255), PtInRegion(r, x, y) != 0);
  }
  DeleteObject(r);
}

TEST(Regions, PolygonRegionMatchesPolygonFill) {
  const POINT tri[] = {{1, 1}, {20, 4}, {6, 16}};
  Canvas c(Format::Index8, 24, 18);
  Tools t(c.dc, nullptr, WhiteBrush());
  Polygon(c.dc, tri, 3);
  HRGN r = CreatePolygonRgn(tri, 3, ALTERNATE);
  for (int y = 0; y < 18; ++y) {
    for (int x = 0; x < 24; ++x) EXPECT_EQ(GetPixel(c.dc, x, y) == RGB(255, 255, 255), PtInRegion(r, x, y) != 0);
  }
  DeleteObject(r);
}

TEST_P(EveryFormat, ClipRectanglesCutPrimitives) {
  Canvas c(GetParam(), 10, 6);
  EXPECT_EQ(ExcludeClipRect(c.dc, 2, 1, 5, 4), COMPLEXREGION);
  PatBlt(c.dc, 0, 0, 10, 6, WHITENESS);
  EXPECT_EQ(c.Picture(), Rows({"##########", "##...#####", "##...#####", "##...#####", "##########", "##########"}));
  // The clip was not reset, so this cuts the earlier one further: columns 0-3 of row 0 and columns
  // 0-1 of rows 1 and 2 remain.
  EXPECT_EQ(IntersectClipRect(c.dc, 0, 0, 4, 3), COMPLEXREGION);
  PatBlt(c.dc, 0, 0, 10, 6, BLACKNESS);
  EXPECT_EQ(c.Picture(), Rows({"....######", ".....#####", ".....#####", "##...#####", "##########", "##########"}));
  RECT box;
  EXPECT_EQ(GetClipBox(c.dc, &box), COMPLEXREGION);
  EXPECT_EQ(box.right, 4);
  // A null region removes the clip; without this the next intersection would still have the hole
  // in it.
  SelectClipRgn(c.dc, nullptr);
  {
    Tools t(c.dc, WhitePen(3), WhiteBrush());
    IntersectClipRect(c.dc, 3, 2, 7, 5);
    // The ellipse is far larger than the canvas, so the clip alone decides what turns white:
    // columns 3-6 of rows 2-4.
    Ellipse(c.dc, -20, -20, 30, 30);
  }
  EXPECT_EQ(c.Picture(), Rows({"....######", ".....#####", "...#######", "##.#######", "##########", "##########"}));
  SelectClipRgn(c.dc, nullptr);
  EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(0, 0, 0));  // readable again outside the old clip
}

TEST(Regions, SelectedClipIsACopy) {
  Canvas c(Format::Rgb32, 6, 1);
  HRGN r = CreateRectRgn(0, 0, 2, 1);
  SelectClipRgn(c.dc, r);
  // If the DC shared the region, the white pixels would appear in columns 3 and 4 instead of 0 and
  // 1.
  OffsetRgn(r, 3, 0);
  DeleteObject(r);
  PatBlt(c.dc, 0, 0, 6, 1, WHITENESS);
  EXPECT_EQ(c.Picture(), "##....\n");
}
