// Unscaled block transfers against a pixel-by-pixel model: every pair of formats, the common
// raster operations and a few that read the brush, rectangles partly outside either surface,
// negative extents, clip regions, and copies within one surface that overlap.

#include <random>

#include "blit.h"
#include "gfx_fixture.h"
#include "objects.h"

using namespace gfxtest;
using layer::gfx::Surface;

namespace {

// Checks neither the lookup nor the target, so the DC must be live and have a surface.
Surface& SurfaceOf(HDC dc) { return *layer::gfx::FindDc(dc)->Target(); }

// Writes raw stored values through Set, past any DC's clipping or colour conversion; the mask
// keeps each one within what the format can hold.
void Scribble(Surface& s, std::mt19937& random) {
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) s.Set(x, y, static_cast<std::uint32_t>(random()) & s.ValueMask());
  }
}

// What one destination pixel becomes, written out the long way.
std::uint32_t Converted(HDC source, const Surface& from, HDC dest, const Surface& to, std::uint32_t v) {
  using layer::gfx::PixelFormat;
  auto s = layer::gfx::FindDc(source);
  auto d = layer::gfx::FindDc(dest);
  // Equal formats pass the stored value through, so between two indexed surfaces the index is
  // copied and no colours are matched.
  if (from.format == to.format) return v;
  // Only a pixel equal to the source DC's background colour becomes 1; all others become 0.
  if (to.format == PixelFormat::Mono1) return v == s->ResolveOn(from, GetBkColor(source)) ? 1u : 0u;
  // Here the destination DC decides: 1 takes its background colour and 0 its text colour, yellow
  // and blue in the test below.
  if (from.format == PixelFormat::Mono1) return d->ResolveOn(to, v ? GetBkColor(dest) : GetTextColor(dest));
  if (from.format == PixelFormat::Index8) return from.colours[v];
  return static_cast<std::uint32_t>(layer::gfx::NearestInTable(to.colours, v));
}

// Destination origin and extent, then source origin. One extent serves both sides because nothing
// is scaled, and its sign applies to both.
struct Case {
  int x, y, w, h, sx, sy;
};

class BlockTransfer : public ::testing::TestWithParam<std::tuple<Format, Format>> {};

// Predicts every destination pixel from a copy taken before the transfer, so a stray write outside
// the rectangle or clip region fails as surely as a wrong colour inside it.
TEST_P(BlockTransfer, MatchesThePixelModel) {
  const auto [sourceFormat, destFormat] = GetParam();
  std::mt19937 random(7);
  Canvas source(sourceFormat, 23, 17), dest(destFormat, 29, 19);
  SetBkColor(source.dc, RGB(0, 0, 0));
  SetBkColor(dest.dc, RGB(255, 255, 0));
  SetTextColor(dest.dc, RGB(0, 0, 255));
  HBRUSH brush = CreateSolidBrush(RGB(0x33, 0x99, 0xcc));
  HGDIOBJ oldBrush = SelectObject(dest.dc, brush);
  HRGN round = CreateEllipticRgn(3, 2, 26, 18);

  // The operation's truth table sits in bits 16 to 23: 0x00B8074A gives 0xB8, which keeps the
  // destination where the source bit is 1 and takes the brush where it is 0.
  const DWORD rops[] = {SRCCOPY, SRCAND, SRCPAINT, SRCINVERT, SRCERASE, NOTSRCCOPY, MERGECOPY, 0x00B8074A};
  // clang-format off
  const Case cases[] = {
      {0, 0, 23, 17, 0, 0},  {4, 3, 10, 8, 2, 1},     {-5, -4, 20, 12, 0, 0}, {20, 10, 30, 30, -3, -2},
      {6, 5, -6, -4, 9, 8},  {1, 2, 27, 16, 12, 9}, {0, 0, 5, 5, 40, 40},     {10, 3, 9, 9, -9, -9},
  };
  // clang-format on
  for (const bool clipped : {false, true}) {
    SelectClipRgn(dest.dc, clipped ? round : nullptr);
    for (const DWORD rop : rops) {
      for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rop " << std::hex << rop << std::dec << " at " << c.x << "," << c.y
                                        << " size " << c.w << "x" << c.h << " from " << c.sx << "," << c.sy
                                        << (clipped ? " clipped" : ""));
        Surface& from = SurfaceOf(source.dc);
        Surface& to = SurfaceOf(dest.dc);
        Scribble(from, random);
        Scribble(to, random);
        // Must be taken after Scribble and before BitBlt, since the model needs the old
        // destination both for untouched pixels and as an operand.
        const Surface before = to;
        const unsigned code = (rop >> 16) & 0xff;
        const std::uint32_t pattern =
            layer::gfx::FindDc(dest.dc)->ResolveOn(to, RGB(0x33, 0x99, 0xcc));  // the brush on this surface
        ASSERT_TRUE(BitBlt(dest.dc, c.x, c.y, c.w, c.h, source.dc, c.sx, c.sy, rop));
        // A negative extent covers the origin pixel and the ones before it.
        const int x0 = c.w < 0 ? c.x + c.w + 1 : c.x, y0 = c.h < 0 ? c.y + c.h + 1 : c.y;
        // The source block shifts the same way, so nothing is mirrored. For {6, 5, -6, -4, 9, 8}
        // the destination is columns 1..6 and rows 2..5, and pixel (1, 2) reads source (4, 5).
        const int sx0 = c.w < 0 ? c.sx + c.w + 1 : c.sx, sy0 = c.h < 0 ? c.sy + c.h + 1 : c.sy;
        for (int y = 0; y < to.height; ++y) {
          for (int x = 0; x < to.width; ++x) {
            const int sx = x - x0 + sx0, sy = y - y0 + sy0;
            // A pixel whose source lies off the surface stays as it was. With source origin (-9,
            // -9) and size 9x9, sx runs from -9 to -1, so nothing changes, yet BitBlt must still
            // return true.
            const bool written = x >= x0 && x < x0 + std::abs(c.w) && y >= y0 && y < y0 + std::abs(c.h) &&
                                 from.Bounds().Contains(sx, sy) && (!clipped || PtInRegion(round, x, y));
            std::uint32_t want = before.Get(x, y);
            if (written) {
              const std::uint32_t s = Converted(source.dc, from, dest.dc, to, from.Get(sx, sy));
              // The mask drops bits the format has no room for: inverting a source value of 1
              // gives 0xFFFFFFFE before it.
              want = layer::gfx::ApplyRop3(code, pattern, s, want) & to.ValueMask();
            }
            ASSERT_EQ(to.Get(x, y), want) << x << "," << y;
          }
        }
      }
    }
  }
  SelectClipRgn(dest.dc, nullptr);
  DeleteObject(round);
  // The brush has to leave the DC before it is deleted.
  SelectObject(dest.dc, oldBrush);
  DeleteObject(brush);
}

std::string PairName(const ::testing::TestParamInfo<std::tuple<Format, Format>>& pair) {
  return std::string(Name(std::get<0>(pair.param))) + "To" + Name(std::get<1>(pair.param));
}

INSTANTIATE_TEST_SUITE_P(Formats, BlockTransfer,
                         ::testing::Combine(::testing::ValuesIn(AllFormats()), ::testing::ValuesIn(AllFormats())),
                         PairName);

// Within one surface the transfer reads the pixels as they were before it, whichever way the
// areas overlap, with and without a clip region that cuts rows into pieces.
TEST(BlockTransfer, OverlappingCopiesWithinOneSurfaceReadTheOldPixels) {
  std::mt19937 random(11);
  Canvas c(Format::Rgb32, 24, 16);
  HRGN bars = CreateRectRgn(0, 0, 5, 16);
  HRGN right = CreateRectRgn(9, 0, 24, 16);
  // Leaves columns 0..4 and 9..23, so a gap of four columns splits every row.
  CombineRgn(bars, bars, right, RGN_OR);
  const int shifts[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {3, 2}, {-2, -3}, {5, -1}};
  for (const bool clipped : {false, true}) {
    SelectClipRgn(c.dc, clipped ? bars : nullptr);
    for (const auto& shift : shifts) {
      SCOPED_TRACE(testing::Message() << shift[0] << "," << shift[1] << (clipped ? " clipped" : ""));
      Surface& s = SurfaceOf(c.dc);
      Scribble(s, random);
      const Surface before = s;
      // XOR exposes both a source pixel read after it was overwritten and a pixel written twice.
      // For shift {1, 0}, column 4 must combine old columns 4 and 3, although column 3 is itself a
      // target.
      BitBlt(c.dc, 2 + shift[0], 3 + shift[1], 18, 10, c.dc, 2, 3, SRCINVERT);
      for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
          const int sx = x - shift[0], sy = y - shift[1];
          // Tested in source coordinates: the block, columns 2..19 and rows 3..12, lies wholly
          // inside the surface, so no source bounds check is needed. Shift {5, -1} pushes one
          // destination column off the right edge, which the loop never visits.
          const bool written = sx >= 2 && sx < 20 && sy >= 3 && sy < 13 && (!clipped || PtInRegion(bars, x, y));
          const std::uint32_t want = written ? before.Get(x, y) ^ before.Get(sx, sy) : before.Get(x, y);
          ASSERT_EQ(s.Get(x, y), want) << x << "," << y;
        }
      }
    }
  }
  SelectClipRgn(c.dc, nullptr);
  DeleteObject(bars);
  DeleteObject(right);
}

}  // namespace
