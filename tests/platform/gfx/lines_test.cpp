// Lines: the walker's pixels and tie rule, LineDDA, clipping, wide pens and the mix applied
// once per pixel.

#include <set>
#include <utility>

#include "gfx_fixture.h"
#include "raster/raster.h"

using namespace gfxtest;

namespace {

using PointSet = std::set<std::pair<int, int>>;

// LineDDA hands its last argument back with each point, so data carries the address of the
// caller's set, which must outlive the call. Being a set, it drops visiting order and repeats,
// leaving only which pixels were hit.
void Collect(int x, int y, LPARAM data) { reinterpret_cast<PointSet*>(data)->insert({x, y}); }

PointSet WhitePixels(const Canvas& c) {
  PointSet out;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      if (GetPixel(c.dc, x, y) == RGB(255, 255, 255)) out.insert({x, y});
    }
  }
  return out;
}

// The current position is set first because LineTo starts from it. The mix, pen and clip region
// are whatever the caller has left in dc.
void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

}  // namespace

TEST_P(EveryFormat, LineLeavesOutItsLastPointAndRoundsHalvesToTheSmallerCoordinate) {
  Canvas c(GetParam(), 8, 8);
  Tools t(c.dc, WhitePen(), nullptr);
  Line(c.dc, 1, 0, 6, 0);  // horizontal: 1..5
  // y is 1 + x/2, giving 1, 1.5, 2, 2.5 for x = 0..3, drawn on rows 1, 1, 2, 2. The point (4,3) is
  // the end and stays black.
  Line(c.dc, 0, 1, 4, 3);  // slope 1/2: the exact halves at x = 1 and x = 3 stay on the upper row
  // Here y is 4 + x/2, so x = 1 falls on 4.5 and lights row 4, while the end (0,4) is left out.
  // Drawing in the opposite direction must not turn the tie rule round.
  Line(c.dc, 6, 7, 0, 4);  // drawn up and left: the halves at x = 5 and x = 3 go up as well
  EXPECT_EQ(c.Picture(), Rows({
                             ".#####..",
                             "##......",
                             "..##....",
                             "........",
                             ".#......",
                             "..##....",
                             "....##..",
                             "......#.",
                         }));
}

TEST_P(EveryFormat, ZeroLengthCosmeticLineDrawsNothingButWidePenDrawsARoundDot) {
  Canvas c(GetParam(), 7, 7);
  {
    Tools t(c.dc, WhitePen(), nullptr);
    // The only point is both start and end, and the end is left out, so no pixel remains.
    Line(c.dc, 1, 1, 1, 1);
  }
  EXPECT_EQ(c.CountWhite(), 0);
  Tools t(c.dc, WhitePen(5), nullptr);
  Line(c.dc, 3, 3, 3, 3);
  EXPECT_EQ(c.Picture(), Rows({
                             ".......",
                             "..###..",
                             ".#####.",
                             ".#####.",
                             ".#####.",
                             "..###..",
                             ".......",
                         }));
}

TEST(Lines, LineDdaVisitsTheStartNotTheEndAndMatchesLineTo) {
  // Both directions, shallow and steep slopes, exact diagonals and axis-parallel lines. Every
  // point lies inside the 40 x 30 canvas below, so clipping cannot account for a difference
  // between the two sets.
  const int cases[][4] = {{0, 0, 10, 3},  {10, 3, 0, 0},  {2, 2, 2, 20},  {20, 2, 3, 25}, {5, 25, 30, 1},
                          {30, 1, 5, 25}, {0, 0, 17, 17}, {17, 0, 0, 17}, {3, 9, 36, 9},  {36, 28, 36, 3}};
  for (const auto& l : cases) {
    PointSet dda;
    LineDDA(l[0], l[1], l[2], l[3], Collect, reinterpret_cast<LPARAM>(&dda));
    EXPECT_TRUE(dda.count({l[0], l[1]})) << l[0] << "," << l[1];
    EXPECT_FALSE(dda.count({l[2], l[3]}));
    Canvas c(Format::Rgb32, 40, 30);
    Tools t(c.dc, WhitePen(), nullptr);
    Line(c.dc, l[0], l[1], l[2], l[3]);
    EXPECT_EQ(WhitePixels(c), dda) << l[0] << "," << l[1] << " -> " << l[2] << "," << l[3];
  }
}

// The expected pixels come from walking the whole line and then filtering. A clipper that
// restarted the walk from a rounded crossing point would shift the steps and light different
// pixels.
TEST(Lines, ClippedLineLightsExactlyThePixelsOfTheUnclippedOne) {
  const int cases[][4] = {{-1000, -700, 1000, 712}, {-5000, 31, 5000, -3}, {17, -90000, 21, 90000}, {39, 29, -61, -3}};
  for (const auto& l : cases) {
    PointSet dda;
    LineDDA(l[0], l[1], l[2], l[3], Collect, reinterpret_cast<LPARAM>(&dda));
    PointSet inSurface, inClip;
    for (auto p : dda) {
      if (p.first >= 0 && p.first < 40 && p.second >= 0 && p.second < 30) inSurface.insert(p);
      // The same half-open box as the IntersectClipRect call below: columns 5 to 29 and rows 5 to
      // 19.
      if (p.first >= 5 && p.first < 30 && p.second >= 5 && p.second < 20) inClip.insert(p);
    }
    Canvas c(Format::Rgb32, 40, 30);
    Tools t(c.dc, WhitePen(), nullptr);
    Line(c.dc, l[0], l[1], l[2], l[3]);
    EXPECT_EQ(WhitePixels(c), inSurface);
    Canvas clipped(Format::Index8, 40, 30);
    Tools t2(clipped.dc, WhitePen(), nullptr);
    IntersectClipRect(clipped.dc, 5, 5, 30, 20);
    Line(clipped.dc, l[0], l[1], l[2], l[3]);
    EXPECT_EQ(WhitePixels(clipped), inClip);
  }
}

class PenWidths : public ::testing::TestWithParam<int> {};

TEST_P(PenWidths, WidePenCoversItsWidthAcrossTheLine) {
  const int width = GetParam();
  Canvas c(Format::Rgb32, 30, 30);
  Tools t(c.dc, WhitePen(width), nullptr);
  Line(c.dc, 8, 15, 22, 15);  // horizontal
  Line(c.dc, 24, 3, 24, 28);  // vertical
  int rows = 0, columns = 0;
  // Column 15 crosses only the horizontal line and row 24 only the vertical one. Even at width 9
  // neither line reaches the other's sample, so each count is the thickness of a single stroke.
  for (int y = 0; y < 30; ++y) rows += GetPixel(c.dc, 15, y) == RGB(255, 255, 255);
  for (int x = 0; x < 30; ++x) columns += GetPixel(c.dc, x, 24) == RGB(255, 255, 255);
  // Width 0 is the cosmetic pen, which still draws one pixel.
  EXPECT_EQ(rows, std::max(width, 1));
  EXPECT_EQ(columns, std::max(width, 1));
  // Round ends reach beyond the end points by about half the width, never more.
  EXPECT_EQ(GetPixel(c.dc, 8 - (width + 1) / 2 - 1, 15), RGB(0, 0, 0));
}

// Even widths matter as well as odd ones, because they cannot be centred on a pixel.
INSTANTIATE_TEST_SUITE_P(Lines, PenWidths, ::testing::Values(0, 1, 2, 3, 4, 5, 8, 9),
                         ::testing::PrintToStringParamName());

TEST_P(EveryFormat, MixIsAppliedOncePerPixelWhereAWideLineOverlapsItself) {
  const POINT zigzag[] = {{2, 2}, {30, 20}, {2, 20}, {30, 2}, {16, 26}, {16, 1}};
  Canvas copied(GetParam(), 34, 28), inverted(GetParam(), 34, 28);
  {
    Tools t(copied.dc, WhitePen(5), nullptr);
    Polyline(copied.dc, zigzag, 6);
  }
  Tools t(inverted.dc, WhitePen(5), nullptr);
  // R2_NOT ignores the pen colour and inverts the destination. One application turns the black
  // canvas white, but a second at a crossing or joint would turn it black again and break the
  // match with the copied picture.
  SetROP2(inverted.dc, R2_NOT);
  Polyline(inverted.dc, zigzag, 6);
  // Guards against both pictures agreeing merely because nothing was drawn.
  EXPECT_GT(copied.CountWhite(), 100);
  EXPECT_EQ(inverted.Picture(), copied.Picture());
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryFormat, ::testing::ValuesIn(AllFormats()), FormatName);

TEST(Lines, EveryMixModeFollowsItsTruthTable) {
  // Pen 0xCC over destination 0xAA in each channel: result bit = bit (2p + d) of (code - 1).
  for (int rop = R2_BLACK; rop <= R2_WHITE; ++rop) {
    Canvas c(Format::Rgb32, 3, 1);
    SetPixel(c.dc, 0, 0, RGB(0xAA, 0xAA, 0xAA));
    Tools t(c.dc, CreatePen(PS_SOLID, 1, RGB(0xCC, 0xCC, 0xCC)), nullptr);
    SetROP2(c.dc, rop);
    MoveToEx(c.dc, 0, 0, nullptr);
    LineTo(c.dc, 1, 0);
    int expected = 0;
    for (int b = 0; b < 8; ++b) {
      // The low four bits of 0xCC and 0xAA run through all four pen and destination pairs, and the
      // high four repeat them. R2_COPYPEN is 13, so 12 (binary 1100) gives 0xCC, the pen itself;
      // R2_NOT is 6, so 5 gives 0x55, the inverted destination.
      const int p = (0xCC >> b) & 1, d = (0xAA >> b) & 1;
      expected |= (((rop - 1) >> (2 * p + d)) & 1) << b;
    }
    const BYTE e = static_cast<BYTE>(expected);
    EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(e, e, e)) << "rop " << rop;
    EXPECT_EQ(GetPixel(c.dc, 1, 0), RGB(0, 0, 0)) << "the end point stays";
  }
}

TEST(Lines, StrokesOfManySegmentsKeepOnlyAsManySpansAsTheVisibleAreaNeeds) {
  // A zigzag of 200000 segments across an 8-row strip: the spans gathered must not grow with
  // the number of segments times the strip's width (a million points would exhaust memory).
  using layer::gfx::Pt;
  std::vector<Pt> zigzag;
  for (int i = 0; i < 200000; ++i) zigzag.push_back({i % 2 ? -1000000 : 1000000, i % 8});
  const layer::gfx::Box strip{0, 0, 64, 8};
  auto stroke = [&strip](std::span<const Pt> points, int width) {
    std::vector<layer::gfx::Span> spans;
    if (width == 1) {
      layer::gfx::CosmeticPolylineSpans(points, false, strip, spans);
    } else {
      layer::gfx::WidePolylineSpans(points, width, false, strip, spans);
    }
    return spans;
  };
  for (int width : {1, 3}) {
    auto spans = stroke(zigzag, width);
    // The limit is 131072, below the 199999 segments, so keeping even one span for each segment
    // would fail.
    EXPECT_LE(spans.size(), std::size_t{1} << 17) << "width " << width;
    // The zigzag repeats every 8 segments: its pixels are those of the first 9 points.
    auto period = stroke(std::span<const Pt>(zigzag).first(9), width);
    // The long stroke crosses the same pixels thousands of times, so the two lists can be compared
    // span by span only once both are normalised.
    layer::gfx::NormaliseSpans(spans);
    layer::gfx::NormaliseSpans(period);
    ASSERT_EQ(spans.size(), period.size()) << "width " << width;
    for (std::size_t i = 0; i < spans.size(); ++i) {
      EXPECT_EQ(spans[i].y, period[i].y);
      EXPECT_EQ(spans[i].x0, period[i].x0);
      EXPECT_EQ(spans[i].x1, period[i].x1);
    }
  }
}
