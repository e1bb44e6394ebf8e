#pragma once
// A display of the layer with a DC on it and a palette of 236 animatable entries realised in it:
// the setup the drawing benchmarks share.

#include <memory>
#include <vector>

#include "layer/display.h"
#include "win/gdi.h"

namespace bench {

struct PaletteScreen {
  PaletteScreen(int w, int h, layer::gfx::DisplayKind kind)
      : width(w), height(h), display(layer::gfx::CreateDisplay(w, h, kind)), dc(layer::gfx::CreateDisplayDC(display)) {
    std::vector<BYTE> block(sizeof(LOGPALETTE) + 236 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 236;
    for (int i = 0; i < 236; ++i) lp->palPalEntry[i] = {BYTE(i), BYTE(3 * i), BYTE(255 - i), PC_RESERVED};
    entries.assign(lp->palPalEntry, lp->palPalEntry + 236);
    palette = CreatePalette(lp);
    SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
  }
  PaletteScreen(const PaletteScreen&) = delete;
  PaletteScreen& operator=(const PaletteScreen&) = delete;
  ~PaletteScreen() {
    layer::gfx::ReleaseDisplayDC(dc);
    DeleteObject(palette);
  }

  // Shifts the red of every entry by `step` and animates the palette: the whole display is due.
  void Animate(int step) {
    for (auto& e : entries) e.peRed = BYTE(e.peRed + step);
    AnimatePalette(palette, 0, 236, entries.data());
  }

  // Overlapping ellipses in every index, so that lookups are not all one cache line.
  void DrawEveryIndex() {
    for (int i = 0; i < 236; ++i) {
      HBRUSH b = CreateSolidBrush(PALETTEINDEX(WORD(i)));
      HGDIOBJ old = SelectObject(dc, b);
      SelectObject(dc, GetStockObject(NULL_PEN));
      Ellipse(dc, (i * 37) % width - 200, (i * 53) % height - 200, (i * 37) % width + 300, (i * 53) % height + 300);
      SelectObject(dc, old);
      DeleteObject(b);
    }
  }

  int width, height;
  std::shared_ptr<layer::gfx::Display> display;
  HDC dc;
  HPALETTE palette = nullptr;
  std::vector<PALETTEENTRY> entries;
};

}  // namespace bench
