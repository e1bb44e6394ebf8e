// The shape pen: what InitShapePen makes of small sizes and two-sided shapes, and the pixels
// of a shape at a point and of a row of shapes along a segment.

#include "modules/shape_pen.h"

#include <algorithm>

#include "module_canvas.h"

namespace {

// Checks the shape pen by the fields InitShapePen fills in and by the palette indices found on a
// 60 by 50 canvas after drawing. The drawing tests keep one order: make the pen on the canvas's
// device context, select its tools with a colour, draw, release the tools, then read pixels.
// Logical colour 7 arrives on the canvas as 17, and only that value counts as painted.
constexpr int Colour = 7;  // hardware entry 17
constexpr std::uint8_t Painted = 10 + Colour;

class ShapePenTest : public OrumaTest {
 protected:
  ShapePen Pen(int sides, int fillStyle, int size, std::uint32_t spacing = 0, float spin = 0.0f) {
    ShapePen pen;
    InitShapePen(&pen, canvas.dc, sides, fillStyle, spacing, size, spin);
    return pen;
  }
  // The pixels are one array, row after row, so (x, y) is at y * width + x; both must lie inside
  // the canvas.
  bool At(int x, int y) const { return canvas.Indices()[static_cast<std::size_t>(y * canvas.width + x)] == Painted; }
  int CountPainted() const {
    const auto px = canvas.Indices();
    return static_cast<int>(std::count(px.begin(), px.end(), Painted));
  }

  ModuleCanvas canvas{60, 50};
};

// One call and the result expected of it: {2, 3, 9, 2, 4} is two sides, style 3 and size 9, which
// keep two sides but move to style 4.
struct InitCase {
  int sides, fillStyle, size;
  int wantSides, wantFillStyle;
};

// Two sides move a style to the middle one of its group of three: 0 becomes 1, 3 and 5 become 4, 8
// becomes 7. Size 0 does not count as small: {5, 2, 0} keeps its five sides.
TEST_F(ShapePenTest, SmallSizesMakeDotsAndTwoSidesForceTheFilledStyle) {
  // clang-format off
  const InitCase cases[] = {
      {5, 6, 1, 1, 7}, {5, 0, 2, 1, 1}, {5, 2, 2, 1, 1}, {5, 6, 3, 1, 6},  // sizes 1-3: dots
      {2, 0, 4, 2, 1}, {2, 3, 9, 2, 4}, {2, 8, 9, 2, 7}, {2, 5, 9, 2, 4},  // two sides
      {5, 8, 4, 5, 8}, {5, 2, 0, 5, 2}, {1, 4, 10, 1, 4},                 // left alone
  };
  // clang-format on
  for (const InitCase& c : cases) {
    const ShapePen pen = Pen(c.sides, c.fillStyle, c.size, 3, 0.5f);
    SCOPED_TRACE(testing::Message() << "sides " << c.sides << " style " << c.fillStyle << " size " << c.size);
    EXPECT_EQ(pen.sides, c.wantSides);
    EXPECT_EQ(pen.fillStyle, c.wantFillStyle);
    EXPECT_EQ(pen.size, static_cast<float>(c.size));
    EXPECT_EQ(pen.counter, 0u);
    EXPECT_EQ(pen.angle, 0.0f);
    EXPECT_EQ(pen.spin, 0.5f);
    // Only the range of shrink is fixed: about 0.18 to 0.67, both ends included.
    EXPECT_GE(pen.shrink, 1.0f / 5.5f);
    EXPECT_LE(pen.shrink, 1.0f / 1.5f);
  }
}

TEST_F(ShapePenTest, ToolsAreReleasedToTheStockObjects) {
  for (int style = 0; style < 9; ++style) {
    ShapePen pen = Pen(4, style, 10);
    SelectShapeTools(&pen, PALETTEINDEX(Colour));
    ReleaseShapeTools(&pen);
    // GDI does not delete a pen or brush properly while it is selected, so stock objects must take
    // their place. The brush left behind is the black one, not the white one a new device context
    // starts with.
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_BRUSH), GetStockObject(BLACK_BRUSH));
  }
}

TEST_F(ShapePenTest, AOneCornerShapeCarriesADotStraightBelowTheCentre) {
  ShapePen pen = Pen(1, 3, 10);
  SelectShapeTools(&pen, PALETTEINDEX(Colour));
  DrawShape(20, 15, &pen);
  ReleaseShapeTools(&pen);
  // The corner lies at distance 10 below the centre; the dot there is the pen of width 10.
  EXPECT_TRUE(At(20, 25));
  EXPECT_TRUE(At(17, 25));
  // (20, 21) is 4 above the dot's centre, inside its radius of 5; (20, 19) is 6 above it and stays
  // clear.
  EXPECT_TRUE(At(20, 21));
  EXPECT_FALSE(At(20, 15));
  EXPECT_FALSE(At(20, 19));
  EXPECT_FALSE(At(20, 31));
}

TEST_F(ShapePenTest, TwoSidesDrawALineThroughTheCentre) {
  ShapePen pen = Pen(2, 0, 5);
  SelectShapeTools(&pen, PALETTEINDEX(Colour));
  DrawShape(30, 20, &pen);
  ReleaseShapeTools(&pen);
  for (int y = 15; y <= 25; ++y) EXPECT_TRUE(At(30, y)) << y;
  // The corners lie 5 above and 5 below the centre, y 15 to 25; 11 pixels in all mean the line is
  // one pixel wide.
  EXPECT_EQ(CountPainted(), 11);
}

TEST_F(ShapePenTest, NestedShapesSitAtTheCornersOnly) {
  ShapePen pen = Pen(4, 4, 16);
  SelectShapeTools(&pen, PALETTEINDEX(Colour));
  DrawShape(30, 25, &pen);
  ReleaseShapeTools(&pen);
  EXPECT_FALSE(At(30, 25));  // the parent polygon itself is not drawn
  EXPECT_TRUE(At(30, 41));   // corners below, right, above and left of the centre
  EXPECT_TRUE(At(46, 25));
  EXPECT_TRUE(At(30, 9));
  EXPECT_TRUE(At(14, 25));
}

TEST_F(ShapePenTest, ASegmentOfLengthZeroDrawsNothing) {
  // One side draws a plain line and five sides a row of shapes, so both ways of drawing are tried.
  for (int sides : {1, 5}) {
    ShapePen pen = Pen(sides, 1, 8, 2);
    SelectShapeTools(&pen, PALETTEINDEX(Colour));
    DrawShapeLine(30, 25, 30, 25, &pen);
    ReleaseShapeTools(&pen);
    EXPECT_EQ(CountPainted(), 0) << sides;
  }
}

TEST_F(ShapePenTest, ShapesAlongASegmentStartAtItsOldEndAndLeaveThePenAsItWas) {
  // Size 4 is the smallest that does not become a dot. Spacing 9 leaves nine points between
  // shapes, hence the step of 10.
  ShapePen pen = Pen(4, 1, 3 + 1, 9, 0.3f);
  // Values other than zero, so that a pen merely reset to its starting state would fail the
  // comparison at the end.
  pen.angle = 0.25f;
  pen.counter = 5;
  const ShapePen before = pen;
  SelectShapeTools(&pen, PALETTEINDEX(Colour));
  // From (10, 25) to (40, 25): a shape at every tenth point, the end point excluded.
  DrawShapeLine(40, 25, 10, 25, &pen);
  ReleaseShapeTools(&pen);
  for (int x : {10, 20, 30}) EXPECT_TRUE(At(x, 25)) << x;
  for (int x : {15, 25, 35, 40}) EXPECT_FALSE(At(x, 25)) << x;
  EXPECT_EQ(pen.angle, before.angle);
  EXPECT_EQ(pen.counter, before.counter);
  EXPECT_EQ(pen.spin, before.spin);
}

TEST_F(ShapePenTest, ADotPenDrawsAPlainThickLine) {
  ShapePen pen = Pen(1, 0, 5, 9);
  SelectShapeTools(&pen, PALETTEINDEX(Colour));
  DrawShapeLine(40, 25, 10, 25, &pen);
  ReleaseShapeTools(&pen);
  // Width 5 covers y 23 to 27, without gaps although the spacing is 9. The loop stays 2 points
  // inside each end, clear of the line's caps.
  for (int x = 12; x <= 38; ++x) EXPECT_TRUE(At(x, 25) && At(x, 23) && At(x, 27)) << x;
  EXPECT_FALSE(At(25, 20));
}

}  // namespace
