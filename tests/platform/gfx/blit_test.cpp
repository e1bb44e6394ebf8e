// Block transfers: copies between formats, the sprite idiom (AND a mask, OR the colours),
// stretching and mirroring, clipping, and 8-bit DIBs.

#include <cstring>
#include <vector>

#include "gfx_fixture.h"

using namespace gfxtest;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kYellow = RGB(255, 255, 0);

void Fill(HDC dc, int w, int h, COLORREF colour) {
  HBRUSH b = CreateSolidBrush(colour);
  const RECT r{0, 0, w, h};
  FillRect(dc, &r, b);
  DeleteObject(b);
}

std::vector<COLORREF> Row(HDC dc, int y, int w) {
  std::vector<COLORREF> out;
  for (int x = 0; x < w; ++x) out.push_back(GetPixel(dc, x, y));
  return out;
}

}  // namespace

TEST(Blit, SpriteIdiomAndsTheMaskThenOrsTheColours) {
  Canvas screen(Format::TrueColorDisplay, 8, 6);
  Fill(screen.dc, 8, 6, kBlue);
  // A 3 x 3 plus sign: colours on black, mask black on white.
  Canvas colour(Format::Rgb32, 3, 3), mask(Format::Mono, 3, 3);
  PatBlt(mask.dc, 0, 0, 3, 3, WHITENESS);
  const POINT plus[] = {{1, 0}, {0, 1}, {1, 1}, {2, 1}, {1, 2}};
  for (const POINT& p : plus) {
    SetPixel(colour.dc, p.x, p.y, kRed);
    SetPixel(mask.dc, p.x, p.y, RGB(0, 0, 0));
  }
  EXPECT_TRUE(BitBlt(screen.dc, 2, 1, 3, 3, mask.dc, 0, 0, SRCAND));
  EXPECT_TRUE(BitBlt(screen.dc, 2, 1, 3, 3, colour.dc, 0, 0, SRCPAINT));
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      bool inPlus = false;
      for (const POINT& p : plus) inPlus = inPlus || (p.x + 2 == x && p.y + 1 == y);
      EXPECT_EQ(GetPixel(screen.dc, x, y), inPlus ? kRed : kBlue) << x << "," << y;
    }
  }
}

TEST(Blit, ColourToMonoMarksTheSourceBackgroundColourWhite) {
  Canvas colour(Format::Rgb32, 4, 1), mono(Format::Mono, 4, 1);
  SetPixel(colour.dc, 0, 0, kRed);
  SetPixel(colour.dc, 1, 0, kGreen);
  SetPixel(colour.dc, 2, 0, kRed);
  SetBkColor(colour.dc, kRed);
  BitBlt(mono.dc, 0, 0, 4, 1, colour.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(mono.Picture(), "#.#.\n");
}

TEST(Blit, MonoToColourUsesTheDestinationTextAndBackgroundColours) {
  for (Format f : {Format::Rgb32, Format::TrueColorDisplay}) {
    Canvas mono(Format::Mono, 3, 1), colour(f, 3, 1);
    SetPixel(mono.dc, 1, 0, RGB(255, 255, 255));
    SetTextColor(colour.dc, kGreen);
    SetBkColor(colour.dc, kBlue);
    BitBlt(colour.dc, 0, 0, 3, 1, mono.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(Row(colour.dc, 0, 3), (std::vector<COLORREF>{kGreen, kBlue, kGreen})) << Name(f);
  }
}

TEST(Blit, StretchBltMirrorsWhenExtentSignsDiffer) {
  // A negative extent runs from the origin pixel (included) toward smaller coordinates, so the
  // mirror of a 4-pixel row onto pixels 0..3 starts at x = 3.
  Canvas src(Format::Rgb32, 4, 1), dst(Format::Rgb32, 4, 1);
  const COLORREF abcd[] = {kRed, kGreen, kBlue, kYellow};
  for (int x = 0; x < 4; ++x) SetPixel(src.dc, x, 0, abcd[x]);
  const std::vector<COLORREF> reversed{kYellow, kBlue, kGreen, kRed}, straight{kRed, kGreen, kBlue, kYellow};
  StretchBlt(dst.dc, 3, 0, -4, 1, src.dc, 0, 0, 4, 1, SRCCOPY);
  EXPECT_EQ(Row(dst.dc, 0, 4), reversed);
  StretchBlt(dst.dc, 0, 0, 4, 1, src.dc, 3, 0, -4, 1, SRCCOPY);
  EXPECT_EQ(Row(dst.dc, 0, 4), reversed);
  StretchBlt(dst.dc, 3, 0, -4, 1, src.dc, 3, 0, -4, 1, SRCCOPY);
  EXPECT_EQ(Row(dst.dc, 0, 4), straight);
  // Starting at x = 4 the copy ends at pixel 4: pixel 0 keeps its colour.
  StretchBlt(dst.dc, 4, 0, -4, 1, src.dc, 0, 0, 4, 1, SRCCOPY);
  EXPECT_EQ(Row(dst.dc, 0, 4), (std::vector<COLORREF>{kRed, kYellow, kBlue, kGreen}));
  // Both directions at once: a half turn.
  Canvas square(Format::Index8, 2, 2), turned(Format::Index8, 2, 2);
  SetPixel(square.dc, 0, 0, RGB(255, 255, 255));
  StretchBlt(turned.dc, 1, 1, -2, -2, square.dc, 0, 0, 2, 2, SRCCOPY);
  EXPECT_EQ(turned.Picture(), Rows({"..", ".#"}));
}

TEST(Blit, BitBltWithNegativeExtentsCopiesTheBlockEndingAtTheOrigin) {
  Canvas src(Format::Rgb32, 4, 1), dst(Format::Rgb32, 4, 1);
  const COLORREF abcd[] = {kRed, kGreen, kBlue, kYellow};
  for (int x = 0; x < 4; ++x) SetPixel(src.dc, x, 0, abcd[x]);
  BitBlt(dst.dc, 2, 0, -2, 1, src.dc, 3, 0, SRCCOPY);  // pixels 1..2 from 2..3, not mirrored
  EXPECT_EQ(Row(dst.dc, 0, 4), (std::vector<COLORREF>{RGB(0, 0, 0), kBlue, kYellow, RGB(0, 0, 0)}));
}

TEST(Blit, StretchBltScalesByNearestPixel) {
  Canvas src(Format::Rgb32, 2, 2), dst(Format::Rgb32, 4, 4);
  SetPixel(src.dc, 0, 0, kRed);
  SetPixel(src.dc, 1, 0, kGreen);
  SetPixel(src.dc, 0, 1, kBlue);
  SetPixel(src.dc, 1, 1, kYellow);
  SetStretchBltMode(dst.dc, COLORONCOLOR);
  StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY);
  EXPECT_EQ(Row(dst.dc, 1, 4), (std::vector<COLORREF>{kRed, kRed, kGreen, kGreen}));
  EXPECT_EQ(Row(dst.dc, 2, 4), (std::vector<COLORREF>{kBlue, kBlue, kYellow, kYellow}));
  // Shrinking in COLORONCOLOR keeps the last column of each run and the first row.
  Canvas small(Format::Rgb32, 1, 1);
  SetStretchBltMode(small.dc, COLORONCOLOR);
  StretchBlt(small.dc, 0, 0, 1, 1, dst.dc, 0, 0, 4, 4, SRCCOPY);
  EXPECT_EQ(GetPixel(small.dc, 0, 0), kGreen);
}

TEST(Blit, ShrinkingCombinesDroppedPixelsByTheStretchMode) {
  // 13 columns onto 5: each destination pixel covers the columns whose centres fall inside it
  // and keeps the last of them (2, 4, 7, 9, 12); BLACKONWHITE, the default, combines them with
  // AND and WHITEONBLACK with OR, so thin lines survive in their colour.
  Canvas src(Format::Index8, 13, 1), dst(Format::Index8, 5, 3);
  const COLORREF line = RGB(255, 255, 255);
  PatBlt(src.dc, 0, 0, 13, 1, BLACKNESS);
  SetPixel(src.dc, 5, 0, line);
  StretchBlt(dst.dc, 0, 1, 5, 1, src.dc, 0, 0, 13, 1, SRCCOPY);  // black wins under AND
  SetStretchBltMode(dst.dc, WHITEONBLACK);
  StretchBlt(dst.dc, 0, 2, 5, 1, src.dc, 0, 0, 13, 1, SRCCOPY);
  SetStretchBltMode(dst.dc, COLORONCOLOR);
  StretchBlt(dst.dc, 0, 0, 5, 1, src.dc, 0, 0, 13, 1, SRCCOPY);  // column 5 is not a kept one
  EXPECT_EQ(dst.Picture(), Rows({".....", ".....", "..#.."}));
  EXPECT_EQ(GetStretchBltMode(src.dc), BLACKONWHITE);
}

TEST(Blit, ShrinkingFromAHugeExtentCombinesOnlyTheSourcePixels) {
  Canvas src(Format::Index8, 4, 1), dst(Format::Index8, 2, 1);
  PatBlt(src.dc, 0, 0, 4, 1, WHITENESS);
  SetStretchBltMode(dst.dc, WHITEONBLACK);
  // The first destination pixel covers source columns 0 .. 2^25 - 1, of which the source has 4.
  StretchBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 1 << 26, 1, SRCCOPY);
  EXPECT_EQ(dst.Picture(), Rows({"#."}));
}

TEST(Blit, MirrorWithinOneSurfaceReadsTheOriginalPixels) {
  Canvas c(Format::Rgb32, 6, 1);
  for (int x = 0; x < 3; ++x) SetPixel(c.dc, x, 0, RGB(BYTE(10 * x + 10), 0, 0));
  StretchBlt(c.dc, 5, 0, -3, 1, c.dc, 0, 0, 3, 1, SRCCOPY);  // left half mirrored into the right half
  EXPECT_EQ(Row(c.dc, 0, 6), (std::vector<COLORREF>{RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0), RGB(30, 0, 0),
                                                    RGB(20, 0, 0), RGB(10, 0, 0)}));
  // Overlapping shift right by one.
  BitBlt(c.dc, 1, 0, 5, 1, c.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(c.dc, 1, 0), RGB(10, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 2, 0), RGB(20, 0, 0));
  // A mirror onto the pixels it reads turns them round in place; a stretch onto an overlapping
  // area reads them as they were.
  for (int x = 0; x < 6; ++x) SetPixel(c.dc, x, 0, RGB(BYTE(10 * x + 10), 0, 0));
  StretchBlt(c.dc, 3, 0, -4, 1, c.dc, 0, 0, 4, 1, SRCCOPY);
  EXPECT_EQ(Row(c.dc, 0, 6), (std::vector<COLORREF>{RGB(40, 0, 0), RGB(30, 0, 0), RGB(20, 0, 0), RGB(10, 0, 0),
                                                    RGB(50, 0, 0), RGB(60, 0, 0)}));
  StretchBlt(c.dc, 0, 0, 6, 1, c.dc, 1, 0, 3, 1, SRCCOPY);
  EXPECT_EQ(Row(c.dc, 0, 6), (std::vector<COLORREF>{RGB(30, 0, 0), RGB(30, 0, 0), RGB(20, 0, 0), RGB(20, 0, 0),
                                                    RGB(10, 0, 0), RGB(10, 0, 0)}));
}

TEST_P(EveryFormat, BlitObeysTheClipRegion) {
  Canvas src(GetParam(), 20, 16), dst(GetParam(), 20, 16);
  PatBlt(src.dc, 0, 0, 20, 16, WHITENESS);
  HRGN round = CreateEllipticRgn(2, 1, 18, 15);
  SelectClipRgn(dst.dc, round);
  BitBlt(dst.dc, 0, 0, 20, 16, src.dc, 0, 0, SRCCOPY);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 20; ++x) {
      EXPECT_EQ(GetPixel(src.dc, x, y) == GetPixel(dst.dc, x, y) || !PtInRegion(round, x, y), true);
    }
  }
  SelectClipRgn(dst.dc, nullptr);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 20; ++x) {
      EXPECT_EQ(GetPixel(dst.dc, x, y) == RGB(255, 255, 255), PtInRegion(round, x, y) != 0) << x << "," << y;
    }
  }
  DeleteObject(round);
}

// A plain source copy takes a shortcut; P AND S with a white brush is the same copy through the
// general per-pixel transfer, so every stretch, mirror and clip must give the same pixels.
TEST_P(EveryFormat, SourceCopyMatchesTheGeneralTransfer) {
  constexpr int W = 40, H = 30;
  constexpr DWORD kPatternAndSource = 0x00C000CA;  // MERGECOPY
  struct Case {
    int x, y, w, h, sx, sy, sw, sh;
    bool sameSurface;
  };
  const Case cases[] = {
      {W, 0, -W / 2, H / 2, 0, 0, W / 2, H / 2, true},  // a fold: left half mirrored to the right
      {0, H, W, -H / 2, 0, 0, W, H / 2, true},          // top half upside down onto the bottom
      {3, 2, 30, 25, 5, 4, 11, 9, false},               // enlarged
      {1, 1, 13, 7, 0, 0, 39, 29, false},               // shrunk (pixels dropped)
      {-5, -3, 30, 20, -8, 10, 30, 20, false},          // partly off both surfaces
      {2, 0, 36, 30, 0, 0, 36, 30, true},               // overlapping shift
      {10, 5, 20, 20, 0, 0, 20, 20, false},             // a plain block from the corner
  };
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    Canvas picture(GetParam(), W, H), fast(GetParam(), W, H), general(GetParam(), W, H);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        SetPixel(picture.dc, x, y, RGB(BYTE(x * 37 + y * 11), BYTE(x * y * 7), BYTE(255 - y * 5)));
    for (Canvas* target : {&fast, &general}) {
      BitBlt(target->dc, 0, 0, W, H, picture.dc, 0, 0, SRCCOPY);
      SetStretchBltMode(target->dc, COLORONCOLOR);
      HRGN round = CreateEllipticRgn(4, 2, 37, 29);
      SelectClipRgn(target->dc, round);
      DeleteObject(round);
    }
    SelectObject(general.dc, GetStockObject(WHITE_BRUSH));
    StretchBlt(fast.dc, c.x, c.y, c.w, c.h, c.sameSurface ? fast.dc : picture.dc, c.sx, c.sy, c.sw, c.sh, SRCCOPY);
    StretchBlt(general.dc, c.x, c.y, c.w, c.h, c.sameSurface ? general.dc : picture.dc, c.sx, c.sy, c.sw, c.sh,
               kPatternAndSource);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        ASSERT_EQ(GetPixel(fast.dc, x, y), GetPixel(general.dc, x, y)) << "case " << k << " at " << x << "," << y;
  }
}

TEST(Blit, SourcePixelsOutsideTheSourceLeaveTheDestination) {
  Canvas src(Format::Rgb32, 2, 2), dst(Format::Rgb32, 4, 4);
  PatBlt(src.dc, 0, 0, 2, 2, WHITENESS);
  BitBlt(dst.dc, 0, 0, 4, 4, src.dc, -1, -1, SRCCOPY);
  EXPECT_EQ(dst.Picture(), Rows({"....", ".##.", ".##.", "...."}));
}

TEST(Dib, StretchDibitsBottomUpAndTopDownWithPaletteIndices) {
  Canvas c(Format::PaletteDisplay, 2, 2);
  HPALETTE p = RealiseTestPalette(c.dc);
  PalDib dib(2, 2);
  const BYTE bits[8] = {1, 2, 0, 0, 3, 4, 0, 0};  // rows padded to 4 bytes; first row stored first
  StretchDIBits(c.dc, 0, 0, 2, 2, 0, 0, 2, 2, bits, dib.Info(), DIB_PAL_COLORS, SRCCOPY);
  EXPECT_EQ(GetPixel(c.dc, 0, 0), Entry(3));  // bottom-up: the stored first row is the bottom one
  EXPECT_EQ(GetPixel(c.dc, 1, 1), Entry(2));
  dib.header.biHeight = -2;
  StretchDIBits(c.dc, 0, 0, 2, 2, 0, 0, 2, 2, bits, dib.Info(), DIB_PAL_COLORS, SRCCOPY);
  EXPECT_EQ(GetPixel(c.dc, 0, 0), Entry(1));
  EXPECT_EQ(GetPixel(c.dc, 1, 1), Entry(4));
  // Bottom-up source origin is the bottom-left corner: row 1 from the bottom is the top row.
  dib.header.biHeight = 2;
  StretchDIBits(c.dc, 0, 1, 2, 1, 0, 1, 2, 1, bits, dib.Info(), DIB_PAL_COLORS, SRCCOPY);
  EXPECT_EQ(GetPixel(c.dc, 0, 1), Entry(3));
  // One row stretched over four pixels, as the ring painting does.
  Canvas wide(Format::PaletteDisplay, 4, 1);
  SelectPalette(wide.dc, p, FALSE);
  RealizePalette(wide.dc);
  StretchDIBits(wide.dc, 0, 0, 4, 1, 0, 0, 2, 1, bits, PalDib(2, 1).Info(), DIB_PAL_COLORS, SRCCOPY);
  EXPECT_EQ(Row(wide.dc, 0, 4), (std::vector<COLORREF>{Entry(1), Entry(1), Entry(2), Entry(2)}));
  DeleteObject(p);
}

TEST(Dib, RgbColourTableOnATrueColourSurface) {
  Canvas c(Format::Rgb32, 3, 1);
  struct {
    BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), 3, 1, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
    RGBQUAD q[2] = {{0, 0, 255, 0}, {255, 0, 0, 0}};
  } info;
  const BYTE bits[4] = {1, 0, 1, 0};
  EXPECT_EQ(SetDIBitsToDevice(c.dc, 0, 0, 3, 1, 0, 0, 0, 1, bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS),
            1);
  EXPECT_EQ(Row(c.dc, 0, 3), (std::vector<COLORREF>{kBlue, kRed, kBlue}));
}

TEST(Dib, SetDibitsToDeviceTakesOnlyTheScanLinesGiven) {
  Canvas c(Format::PaletteDisplay, 2, 3);
  HPALETTE p = RealiseTestPalette(c.dc);
  PalDib dib(2, 3);
  // Scan lines 1 and 2 (from the bottom) only: the middle and the top row.
  const BYTE bits[8] = {5, 6, 0, 0, 7, 8, 0, 0};
  EXPECT_EQ(SetDIBitsToDevice(c.dc, 0, 0, 2, 3, 0, 0, 1, 2, bits, dib.Info(), DIB_PAL_COLORS), 2);
  EXPECT_EQ(GetPixel(c.dc, 0, 0), Entry(7));
  EXPECT_EQ(GetPixel(c.dc, 1, 1), Entry(6));
  EXPECT_EQ(GetPixel(c.dc, 0, 2), RGB(0, 0, 0));  // scan line 0 was not given
  DeleteObject(p);
}

// Every raster operation against its truth table. With pattern 0xF0, source 0xCC and
// destination 0xAA in each colour byte, bit k of the three is the k-th row of the table
// (pattern bit 2, source bit 1, destination bit 0), so the result byte is the code itself.
TEST(Blit, EveryRasterOperationFollowsItsTruthTable) {
  Canvas source(Format::Rgb32, 2, 1), dest(Format::Rgb32, 2, 1);
  Fill(source.dc, 2, 1, RGB(0xCC, 0xCC, 0xCC));
  HBRUSH brush = CreateSolidBrush(RGB(0xF0, 0xF0, 0xF0));
  HGDIOBJ old = SelectObject(dest.dc, brush);
  for (unsigned code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    Fill(dest.dc, 2, 1, RGB(0xAA, 0xAA, 0xAA));
    EXPECT_TRUE(BitBlt(dest.dc, 0, 0, 2, 1, source.dc, 0, 0, static_cast<DWORD>(code) << 16));
    const auto b = static_cast<BYTE>(code);
    EXPECT_EQ(Row(dest.dc, 0, 2), (std::vector<COLORREF>{RGB(b, b, b), RGB(b, b, b)}));
  }
  SelectObject(dest.dc, old);
  DeleteObject(brush);
}
