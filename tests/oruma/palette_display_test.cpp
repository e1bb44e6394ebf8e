// The engine on a real palette display: colours change through the hardware table alone,
// never by redrawing.

#include <vector>

#include "layer/display.h"
#include "oruma_fixture.h"

namespace {

using PaletteDisplayTest = OrumaTest;

std::vector<std::uint32_t> Capture(layer::gfx::Display& display) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(layer::gfx::DisplayWidth(display)) *
                                 layer::gfx::DisplayHeight(display));
  layer::gfx::Present(display, out.data(), layer::gfx::DisplayWidth(display) * 4);
  return out;
}

TEST_F(PaletteDisplayTest, APaletteChangeChangesThePictureButNotThePixels) {
  auto display = layer::gfx::CreateDisplay(236, 4, layer::gfx::DisplayKind::Palette8);
  ASSERT_TRUE(display);
  HDC dc = layer::gfx::CreateDisplayDC(display);
  DestroyPaletteAnimator(Palette);
  Palette = CreatePaletteAnimator(dc);
  ASSERT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, RC_PALETTE);
  // One column per animated entry, as a module paints them.
  for (int i = 0; i < PaletteEntries; ++i) {
    HBRUSH brush = CreateSolidBrush(PALETTEINDEX(static_cast<WORD>(i)));
    const RECT r{i, 0, i + 1, 4};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }
  // Every column of a capture shows the engine's entry of that column: the pixels still hold
  // their indices, only the colours behind them changed.
  auto showsEntries = [&](const std::vector<std::uint32_t>& picture) {
    for (int i = 0; i < PaletteEntries; ++i) {
      const PALETTEENTRY& e = Palette->entries->palPalEntry[i];
      const std::uint32_t rgb = (static_cast<std::uint32_t>(e.peRed) << 16) | (e.peGreen << 8) | e.peBlue;
      for (int y = 0; y < 4; ++y)
        if ((picture[static_cast<std::size_t>(y * PaletteEntries + i)] & 0xffffffu) != rgb) return false;
    }
    return true;
  };

  StartPaletteAnimator(Palette);
  AnimateTick(Palette);
  const auto before = Capture(*display);
  EXPECT_TRUE(showsEntries(before));
  for (int n = 0; n < 5; ++n) AnimateTick(Palette);
  const auto after = Capture(*display);
  EXPECT_NE(before, after);
  EXPECT_TRUE(showsEntries(after));

  DestroyPaletteAnimator(Palette);
  Palette = nullptr;
  layer::gfx::ReleaseDisplayDC(dc);
  Palette = CreatePaletteAnimator(nullptr);
}

}  // namespace
