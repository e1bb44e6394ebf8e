// PaintSphere: one palette index a ring, growing by one toward the centre (or to the right and
// downward for stripes), wrapping at 236, on the palette display the saver draws on.

#include "modules/paint_sphere.h"

#include <map>
#include <vector>

#include "gfx_fixture.h"

namespace {

using gfxtest::Canvas;
using gfxtest::Format;

constexpr int W = 40, H = 30;

// The logical palette index of every pixel; -1 where nothing was painted.
class SphereCanvas {
 public:
  SphereCanvas() : canvas_(Format::PaletteDisplay, W, H) {
    palette_ = gfxtest::RealiseTestPalette(canvas_.dc);
    for (int i = 0; i < 236; ++i) byColour_[gfxtest::Entry(i)] = i;
  }
  ~SphereCanvas() {
    SelectPalette(canvas_.dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteObject(palette_);
  }
  HDC dc() const { return canvas_.dc; }
  int At(int x, int y) const {
    auto it = byColour_.find(GetPixel(canvas_.dc, x, y));
    return it == byColour_.end() ? -1 : it->second;
  }
  int Painted() const {
    int n = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) n += At(x, y) >= 0;
    return n;
  }

 private:
  Canvas canvas_;
  HPALETTE palette_;
  std::map<COLORREF, int> byColour_;
};

constexpr int Cx = 20, Cy = 15;

TEST(PaintSphere, DiscRingsGrowTowardTheCentreInsideTheExtent) {
  SphereCanvas c;
  PaintSphere(c.dc(), Cx, Cy, 50, 20, 1);
  ASSERT_GT(c.Painted(), 0);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const int v = c.At(x, y);
      if (v < 0) continue;
      EXPECT_TRUE(x >= Cx - 10 && x < Cx + 10 && y >= Cy - 10 && y < Cy + 10) << x << "," << y;
      EXPECT_GE(v, 50);
      EXPECT_LE(v, 50 + 9);
    }
  }
  // Along the middle row the index never falls on the way in, from the first ring (the first
  // colour) to the centre.
  int previous = -1, first = -1;
  for (int x = 0; x <= Cx; ++x) {
    const int v = c.At(x, Cy);
    if (v < 0) continue;
    if (first < 0) first = v;
    EXPECT_GE(v, previous) << x;
    previous = v;
  }
  EXPECT_EQ(first, 50);
  EXPECT_GT(previous, 55);
  // Round: the corners of the extent's box stay clear.
  EXPECT_EQ(c.At(Cx - 9, Cy - 9), -1);
  EXPECT_EQ(c.At(Cx + 8, Cy + 8), -1);
}

TEST(PaintSphere, SquaresFillTheBoxInConcentricBands) {
  SphereCanvas c;
  PaintSphere(c.dc(), Cx, Cy, 100, 12, 9);
  // A pixel's band is set by the larger of its two distances from the centre, so the pixels of
  // one band share an index whatever their direction.
  for (int d = 3; d <= 5; ++d) {
    const int v = c.At(Cx - d, Cy);
    EXPECT_EQ(c.At(Cx - d, Cy - d), v) << d;
    EXPECT_EQ(c.At(Cx, Cy - d), v) << d;
    EXPECT_GT(c.At(Cx - d + 1, Cy), v) << d;
  }
  EXPECT_EQ(c.At(Cx - 5, Cy - 5), 100);
}

TEST(PaintSphere, StripesRunAcrossTheExtentOneIndexAColumnOrRow) {
  for (const bool vertical : {true, false}) {
    SphereCanvas c;
    PaintSphere(c.dc(), Cx, Cy, 30, 16, vertical ? 17 : 25);
    ASSERT_GT(c.Painted(), 0);
    // Each stripe is 3 pixels on from the one before while the rings shrink by 2, so the last
    // stripes reach past the extent on the right (bottom).
    int previous = -1;
    for (int k = -10; k < 19; ++k) {
      // Every pixel of column (row) k shows the same index, which never falls from left to right
      // (top to bottom).
      const int v = vertical ? c.At(Cx + k, Cy - 4) : c.At(Cx - 4, Cy + k);
      for (int j = -7; j < 7; ++j)
        EXPECT_EQ(vertical ? c.At(Cx + k, Cy + j) : c.At(Cx + j, Cy + k), v) << k << "," << j;
      if (v < 0) continue;
      EXPECT_GE(v, previous) << k;
      previous = v;
    }
    EXPECT_EQ(previous, 30 + 7) << vertical;
  }
}

TEST(PaintSphere, IndicesWrapAt236) {
  SphereCanvas c;
  PaintSphere(c.dc(), Cx, Cy, 234, 12, 9);
  EXPECT_EQ(c.At(Cx - 5, Cy - 5), 234);
  EXPECT_EQ(c.At(Cx - 4, Cy - 4), 235);
  EXPECT_EQ(c.At(Cx - 3, Cy - 3), 0);
  EXPECT_EQ(c.At(Cx - 1, Cy - 1), 2);
}

TEST(PaintSphere, AnExtentBelowTwoPaintsNothing) {
  for (const int extent : {0, 1}) {
    for (const int type : {1, 9, 17, 25}) {
      SphereCanvas c;
      PaintSphere(c.dc(), Cx, Cy, 10, extent, type);
      EXPECT_EQ(c.Painted(), 0) << extent << " " << type;
    }
  }
}

}  // namespace
