// The palette display: where palette indices land, AnimatePalette, device capabilities and
// presenting.

#include <thread>
#include <vector>

#include "gfx_fixture.h"

using namespace gfxtest;
using layer::gfx::DirtyRect;
using layer::gfx::Present;

namespace {

// COLORREF keeps red in its low byte, while a frame word has it above green and blue, with full
// alpha on top: RGB(20, 235, 7) becomes 0xff14eb07.
std::uint32_t Opaque(COLORREF c) { return 0xff000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

}  // namespace

// The hardware palette keeps ten static colours at each end, so the 236 logical entries are
// realised at 10 to 245 and entry 5 lands on 15. Pixels store the hardware index: RGB black
// matches static entry 0 and stays black, while logical entry 0 is stored as 10 and turns red.
TEST(Palette, PaletteIndexPaintsHardwareEntryPlusTenAndBlackPaintsEntryZero) {
  Canvas c(Format::PaletteDisplay, 4, 1);
  HPALETTE p = RealiseTestPalette(c.dc);
  SetPixel(c.dc, 0, 0, PALETTEINDEX(5));
  SetPixel(c.dc, 1, 0, RGB(0, 0, 0));
  SetPixel(c.dc, 2, 0, PALETTEINDEX(0));
  PALETTEENTRY hw[16];
  ASSERT_EQ(GetSystemPaletteEntries(c.dc, 0, 16, hw), 16u);
  EXPECT_EQ(RGB(hw[15].peRed, hw[15].peGreen, hw[15].peBlue), RGB(5, 250, 7));
  EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(5, 250, 7));
  // Turn every animated entry red: palette pixels follow, the static black does not.
  std::vector<PALETTEENTRY> red(236, PALETTEENTRY{255, 0, 0, PC_RESERVED});
  EXPECT_TRUE(AnimatePalette(p, 0, 236, red.data()));
  EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 1, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 2, 0), RGB(255, 0, 0));
  DeleteObject(p);
}

TEST(Palette, AnimatePaletteChangesWhatPresentShowsWithoutRedrawing) {
  Canvas c(Format::PaletteDisplay, 6, 4);
  HPALETTE p = RealiseTestPalette(c.dc);
  HBRUSH brush = CreateSolidBrush(PALETTEINDEX(20));
  // Right and bottom are exclusive, so the fill covers (1, 1) to (2, 2) and the pixel at x = 3
  // checked later stays black.
  const RECT r{1, 1, 3, 3};
  FillRect(c.dc, &r, brush);
  DeleteObject(brush);
  std::vector<std::uint32_t> frame(6 * 4, 0);
  DirtyRect d = Present(*c.display, frame.data(), 6 * 4);
  EXPECT_EQ(frame[1 * 6 + 1], Opaque(RGB(20, 235, 7)));
  EXPECT_EQ(frame[0], Opaque(RGB(0, 0, 0)));
  // Nothing changed: nothing to present.
  d = Present(*c.display, frame.data(), 6 * 4);
  EXPECT_TRUE(d.empty());
  // A new colour for entry 20 only: the whole display is presented again and the pixels show it.
  const PALETTEENTRY green{0, 200, 0, PC_RESERVED};
  AnimatePalette(p, 20, 1, &green);
  d = Present(*c.display, frame.data(), 6 * 4);
  EXPECT_EQ(d.left, 0);
  EXPECT_EQ(d.right, 6);
  EXPECT_EQ(d.bottom, 4);
  EXPECT_EQ(frame[2 * 6 + 2], Opaque(RGB(0, 200, 0)));
  EXPECT_EQ(frame[2 * 6 + 3], Opaque(RGB(0, 0, 0)));
  EXPECT_EQ(GetPixel(c.dc, 1, 1), RGB(0, 200, 0));
  // Only reserved entries animate.
  auto block = PaletteBlock(4, 0);
  HPALETTE fixed = CreatePalette(reinterpret_cast<LOGPALETTE*>(block.data()));
  AnimatePalette(fixed, 0, 1, &green);
  PALETTEENTRY e;
  GetPaletteEntries(fixed, 0, 1, &e);
  // Entry 0 of the block is (0, 255, 7); a 200 here would mean the new green had been let in.
  EXPECT_EQ(e.peGreen, 255);
  DeleteObject(fixed);
  DeleteObject(p);
}

TEST(Palette, PresentWritesOnlyWhatChanged) {
  Canvas c(Format::TrueColorDisplay, 8, 6);
  // A presented pixel has 0xff in its top byte, so this filler cannot be mistaken for one and
  // shows which words Present left alone.
  std::vector<std::uint32_t> frame(8 * 6, 0x12345678);
  DirtyRect d = Present(*c.display, frame.data(), 8 * 4);
  EXPECT_EQ(d.right, 8);  // the clear at creation
  SetPixel(c.dc, 3, 4, RGB(1, 2, 3));
  // The first Present painted the whole frame, so the filler is put back before the one-pixel
  // update.
  std::fill(frame.begin(), frame.end(), 0x12345678);
  d = Present(*c.display, frame.data(), 8 * 4);
  // Right and bottom are exclusive: the single pixel (3, 4) gives 3, 4, 4, 5.
  EXPECT_EQ(d.left, 3);
  EXPECT_EQ(d.top, 4);
  EXPECT_EQ(d.right, 4);
  EXPECT_EQ(d.bottom, 5);
  EXPECT_EQ(frame[4 * 8 + 3], 0xff010203u);
  EXPECT_EQ(frame[0], 0x12345678u);
  EXPECT_TRUE(Present(*c.display, nullptr, 32).empty());
  EXPECT_TRUE(Present(*c.display, frame.data(), 4).empty());  // pitch too small
}

TEST(Palette, DeviceCapabilities) {
  Canvas pal(Format::PaletteDisplay, 4, 4), rgb(Format::TrueColorDisplay, 4, 4);
  EXPECT_TRUE(GetDeviceCaps(pal.dc, RASTERCAPS) & RC_PALETTE);
  EXPECT_EQ(GetDeviceCaps(pal.dc, BITSPIXEL), 8);
  EXPECT_EQ(GetDeviceCaps(pal.dc, SIZEPALETTE), 256);
  // NUMCOLORS counts the static colours, ten at each end, not the 256 palette slots.
  EXPECT_EQ(GetDeviceCaps(pal.dc, NUMCOLORS), 20);
  EXPECT_EQ(GetDeviceCaps(pal.dc, PLANES), 1);
  EXPECT_FALSE(GetDeviceCaps(rgb.dc, RASTERCAPS) & RC_PALETTE);
  EXPECT_EQ(GetDeviceCaps(rgb.dc, BITSPIXEL), 32);
  // The resolution comes from the screen set here, not from the 4 x 4 canvas. Palette support
  // follows the DC instead: the memory DC made from pal.dc reports RC_PALETTE although the screen
  // is now true colour.
  layer::gfx::SetScreen(800, 600, layer::gfx::DisplayKind::TrueColor);
  EXPECT_EQ(GetDeviceCaps(pal.dc, HORZRES), 800);
  EXPECT_EQ(GetDeviceCaps(pal.dc, VERTRES), 600);
  HDC memory = CreateCompatibleDC(pal.dc);
  EXPECT_TRUE(GetDeviceCaps(memory, RASTERCAPS) & RC_PALETTE);
  DeleteDC(memory);
}

TEST(Palette, ExplicitEntriesInAMemoryDcReferToHardwareEntries) {
  Canvas screen(Format::PaletteDisplay, 4, 1);
  HPALETTE animated = RealiseTestPalette(screen.dc);
  HDC memory = CreateCompatibleDC(screen.dc);
  auto block = PaletteBlock(236, PC_EXPLICIT);
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  // With PC_EXPLICIT, peRed is part of a hardware index and not a colour. Entry 3 names hardware
  // entry 13, where the animated palette has its own entry 3, (3, 252, 7).
  for (int i = 0; i < 236; ++i) lp->palPalEntry[i] = {BYTE(i + 10), 0, 0, PC_EXPLICIT};
  HPALETTE explicitPalette = CreatePalette(lp);
  SelectPalette(memory, explicitPalette, FALSE);
  RealizePalette(memory);
  // Made from screen.dc because a fresh memory DC holds a 1 x 1 mono bitmap, and a bitmap
  // compatible with that would be mono too.
  HBITMAP bitmap = CreateCompatibleBitmap(screen.dc, 4, 1);
  HGDIOBJ old = SelectObject(memory, bitmap);
  SetPixel(memory, 2, 0, PALETTEINDEX(3));
  BitBlt(screen.dc, 0, 0, 4, 1, memory, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(screen.dc, 2, 0), RGB(3, 252, 7));
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  DeleteObject(explicitPalette);
  DeleteObject(animated);
}

TEST(Palette, NearestIndexAndEntries) {
  auto block = PaletteBlock(236, PC_RESERVED);
  HPALETTE p = CreatePalette(reinterpret_cast<LOGPALETTE*>(block.data()));
  EXPECT_EQ(GetNearestPaletteIndex(p, RGB(100, 155, 7)), 100u);
  EXPECT_EQ(GetPaletteEntries(p, 0, 0, nullptr), 236u);
  PALETTEENTRY e[4];
  // Four entries from 234 would run past 235, so two are copied and e[1] is entry 235.
  EXPECT_EQ(GetPaletteEntries(p, 234, 4, e), 2u);
  EXPECT_EQ(e[1].peRed, 235);
  EXPECT_EQ(GetPaletteEntries(p, 300, 4, e), 0u);
  LOGPALETTE bad{0x200, 1, {{0, 0, 0, 0}}};
  EXPECT_EQ(CreatePalette(&bad), nullptr);
  EXPECT_EQ(CreatePalette(nullptr), nullptr);
  DeleteObject(p);
}

// Three threads share the display: one draws, one animates the palette and the test's own thread
// presents until done is set. The pixel checked at the end does not depend on how they interleave.
TEST(Palette, WorkerDrawsWhileTheHostPresents) {
  Canvas c(Format::PaletteDisplay, 64, 48);
  HPALETTE p = RealiseTestPalette(c.dc);
  std::atomic<bool> done{false};
  std::thread worker([&] {
    HPEN pen = CreatePen(PS_SOLID, 3, PALETTEINDEX(7));
    HGDIOBJ old = SelectObject(c.dc, pen);
    for (int i = 0; i < 300; ++i) {
      MoveToEx(c.dc, i % 64, 0, nullptr);
      LineTo(c.dc, 63 - i % 64, 47);
    }
    SelectObject(c.dc, old);
    DeleteObject(pen);
    done = true;
  });
  std::thread palette([&] {
    std::vector<PALETTEENTRY> entries(236, PALETTEENTRY{1, 2, 3, PC_RESERVED});
    // The body runs at least once even if the worker has already finished; otherwise entry 7 might
    // keep its first colour and the last check would fail.
    do {
      AnimatePalette(p, 0, 236, entries.data());
    } while (!done);
  });
  std::vector<std::uint32_t> frame(64 * 48);
  while (!done) Present(*c.display, frame.data(), 64 * 4);
  worker.join();
  palette.join();
  // Strokes or palette changes can come after the last Present of the loop, so one more is needed
  // once both threads have ended.
  Present(*c.display, frame.data(), 64 * 4);
  // The last stroke, i = 299, starts at x = 299 % 64 = 43 in row 0, drawn with entry 7, which the
  // animation set to (1, 2, 3).
  EXPECT_EQ(frame[299 % 64], 0xff010203u);
  DeleteObject(p);
}

TEST(Palette, AnimateRangesAreTrimmedToThePalette) {
  Canvas c(Format::PaletteDisplay, 1, 1);
  HPALETTE p = RealiseTestPalette(c.dc);
  std::vector<PALETTEENTRY> grey(64, PALETTEENTRY{9, 9, 9, PC_RESERVED});
  // Runs past the end: entries up to the last change, nothing beyond is read into the palette.
  EXPECT_TRUE(AnimatePalette(p, 230, 64, grey.data()));
  PALETTEENTRY tail[7];
  // Reads one entry before the change and the six from 230 to 235 that took the new grey.
  ASSERT_EQ(GetPaletteEntries(p, 229, 7, tail), 7u);
  EXPECT_EQ(tail[0].peRed, 229);
  for (int i = 1; i < 7; ++i) EXPECT_EQ(tail[i].peRed, 9) << i;
  PALETTEENTRY hw[20];
  ASSERT_EQ(GetSystemPaletteEntries(c.dc, 236, 20, hw), 20u);
  EXPECT_EQ(hw[5].peRed, 9);                                                           // hardware 241 = entry 231
  EXPECT_EQ(RGB(hw[10].peRed, hw[10].peGreen, hw[10].peBlue), RGB(0xff, 0xfb, 0xf0));  // static 246 untouched
  // Starting past the end, or with no entries, fails.
  EXPECT_FALSE(AnimatePalette(p, 236, 1, grey.data()));
  // 0xFFFFFFFF + 2 wraps to 1 in 32 bits, so a check on the sum alone would let this through; the
  // start has to be compared by itself.
  EXPECT_FALSE(AnimatePalette(p, 0xFFFFFFFFu, 2, grey.data()));
  EXPECT_FALSE(AnimatePalette(p, 0, 1, nullptr));
  EXPECT_FALSE(AnimatePalette(nullptr, 0, 1, grey.data()));
  EXPECT_EQ(GetPaletteEntries(p, 0xFFFFFFFFu, 2, tail), 0u);
  // Here the count is what wraps the sum, to 234; it is trimmed to the one entry left.
  EXPECT_EQ(SetPaletteEntries(p, 235, 0xFFFFFFFFu, grey.data()), 1u);
  DeleteObject(p);
}

TEST(Palette, NearestIndexOfAShownColourIsThePixelsEntry) {
  // The effect module picks a ring colour from a pixel: GetPixel, then the nearest logical entry.
  Canvas c(Format::PaletteDisplay, 2, 1);
  HPALETTE p = RealiseTestPalette(c.dc);
  SetPixel(c.dc, 0, 0, PALETTEINDEX(77));
  EXPECT_EQ(GetNearestPaletteIndex(p, GetPixel(c.dc, 0, 0)), 77u);
  std::vector<PALETTEENTRY> shifted(236);
  // Entry i takes the colour that i + 1 had, and entry 235 takes that of entry 0, so entry 77
  // becomes (78, 177, 7).
  for (int i = 0; i < 236; ++i) shifted[i] = {BYTE((i + 1) % 236), BYTE(255 - (i + 1) % 236), 7, PC_RESERVED};
  AnimatePalette(p, 0, 236, shifted.data());
  EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(78, 177, 7));
  // The search uses the animated colours and finds 77 again; the colours from before the shift
  // would have given 78.
  EXPECT_EQ(GetNearestPaletteIndex(p, GetPixel(c.dc, 0, 0)), 77u);
  EXPECT_EQ(GetNearestPaletteIndex(p, RGB(77, 178, 7)), 76u);  // entry 76 now shows what 77 showed
  EXPECT_EQ(GetNearestPaletteIndex(nullptr, RGB(1, 2, 3)), CLR_INVALID);
  // Putting the default palette back leaves the pixels on their hardware entries.
  HPALETTE previous = SelectPalette(c.dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  EXPECT_EQ(previous, p);
  RealizePalette(c.dc);
  EXPECT_TRUE(DeleteObject(p));
  SetPixel(c.dc, 1, 0, RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(c.dc, 1, 0), RGB(255, 255, 255));
  // The pixel holds hardware index 87, that is 77 + 10, and neither realising the default palette
  // nor deleting p changed that slot.
  EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(78, 177, 7));
}

TEST(Palette, IndexPastThePaletteTakesEntryZero) {
  // An outline colour of 236 - 0 on a 236-entry palette: logical entry 0, on both displays.
  Canvas pal(Format::PaletteDisplay, 2, 1), rgb(Format::TrueColorDisplay, 2, 1);
  HPALETTE p = RealiseTestPalette(pal.dc);
  SelectPalette(rgb.dc, p, FALSE);
  for (HDC dc : {pal.dc, rgb.dc}) {
    SetPixel(dc, 0, 0, PALETTEINDEX(236));
    SetPixel(dc, 1, 0, PALETTEINDEX(0xFFFF));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 255, 7));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 255, 7));
  }
  const PALETTEENTRY blue{0, 0, 200, PC_RESERVED};
  AnimatePalette(p, 0, 1, &blue);
  EXPECT_EQ(GetPixel(pal.dc, 0, 0), RGB(0, 0, 200));  // animated with entry 0
  // Takes p out of the second DC before it is deleted.
  SelectPalette(rgb.dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteObject(p);
}
