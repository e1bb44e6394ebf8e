#pragma once
// One module on a small palette display: its record holds the control defaults, the display's
// size and DC, and the display reads back as hardware indices (0 black, 10 + i for the
// module's palette index i, 255 white).

#include <cstdint>
#include <memory>
#include <vector>

#include "layer/display.h"
#include "modules/modules.h"
#include "oruma_fixture.h"
#include "runtime/saver.h"

class ModuleCanvas {
 public:
  ModuleCanvas(int w, int h) : width(w), height(h) {
    display_ = layer::gfx::CreateDisplay(w, h, layer::gfx::DisplayKind::Palette8);
    dc = layer::gfx::CreateDisplayDC(display_);
    // 236 reserved entries realised, as the palette engine does, so that palette index i
    // paints hardware entry 10 + i.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + 236 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 236;
    for (int i = 0; i < 236; ++i) lp->palPalEntry[i] = {BYTE(i), BYTE(255 - i), 7, PC_RESERVED};
    palette_ = CreatePalette(lp);
    SelectPalette(dc, palette_, FALSE);
    RealizePalette(dc);
  }
  ~ModuleCanvas() {
    SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteObject(palette_);
    layer::gfx::ReleaseDisplayDC(dc);
  }
  ModuleCanvas(const ModuleCanvas&) = delete;
  ModuleCanvas& operator=(const ModuleCanvas&) = delete;

  // The hardware index of every pixel, row by row.
  std::vector<std::uint8_t> Indices() const {
    const layer::gfx::Snapshot shot = layer::gfx::TakeSnapshot(*display_);
    return {shot.pixels.begin(), shot.pixels.end()};
  }
  void Clear(DWORD rop = BLACKNESS) { PatBlt(dc, 0, 0, width, height, rop); }

  int width, height;
  HDC dc = nullptr;

 private:
  std::shared_ptr<layer::gfx::Display> display_;
  HPALETTE palette_ = nullptr;
};

// A test of one module: the defaults applied and the record pointed at a canvas.
class ModuleTest : public OrumaTest {
 protected:
  void TearDown() override {
    Running = 0;
    if (used_ != nullptr) used_->destroy(used_);  // frees what create allocated; a second destroy does nothing
    canvas.reset();
    OrumaTest::TearDown();
  }
  ModuleRecord* Use(int module, int w, int h) {
    ApplyDefaults();
    canvas = std::make_unique<ModuleCanvas>(w, h);
    RegisterModules();
    ModuleRecord* r = &ModuleTable[module];
    used_ = r;
    r->width = w;
    r->height = h;
    r->dc = canvas->dc;
    r->palette = Palette;
    return r;
  }
  static void Begin(ModuleRecord* r) {
    ValidateControls(r);
    r->prepare(r);
    r->create(r);
    r->start(r);
  }
  static void Steps(ModuleRecord* r, int n) {
    for (int k = 0; k < n; ++k) r->step(r);
  }

  std::unique_ptr<ModuleCanvas> canvas;

 private:
  ModuleRecord* used_ = nullptr;
};
