/*
 * Sets the program's globals so that one module can run alone on its own palette display. The
 * constructor points the window globals and every table record at that display, installs a palette
 * animator and takes the module through prepare, create and start. Frames then steps it, and the
 * destructor destroys the module and puts the earlier palette back. As the globals are shared, two
 * runs must not overlap.
 */
#include "module_run.h"

#include <cstring>

#include "modules/modules.h"
#include "runtime/palette_engine.h"
#include "runtime/saver.h"
#include "win/crt.h"

ModuleRun::ModuleRun(int module, int width, int height, unsigned seed, const std::function<void(ModuleRecord&)>& adjust)
    : module_(module), display_(layer::gfx::CreateDisplay(width, height, layer::gfx::DisplayKind::Palette8)) {
  dc_ = layer::gfx::CreateDisplayDC(display_);
  WindowDC = dc_;
  ClientWidth = width;
  ClientHeight = height;
  crt::srand(seed);

  ClearModuleTable();
  for (ModuleRecord& r : ModuleTable) {
    r.width = width;
    r.height = height;
    r.dc = dc_;
  }
  previousPalette_ = Palette;
  Palette = CreatePaletteAnimator(dc_);
  StartPaletteAnimator(Palette);
  AnimateTick(Palette);
  ApplyModuleDefaults();
  RegisterModules();
  std::memset(ModuleActive, 0, sizeof ModuleActive);
  ModuleActive[module] = 1;

  ModuleRecord& r = Record();
  // Adjusting after registration lets a caller replace callbacks; doing it before validation puts
  // changed values through the limits.
  if (adjust) adjust(r);
  ValidateControls(&r);
  r.prepare(&r);
  r.create(&r);
  r.start(&r);
}

ModuleRun::~ModuleRun() {
  ModuleRecord& r = Record();
  // The module goes first, while its DC and palette still exist.
  r.destroy(&r);
  ModuleActive[module_] = 0;
  DestroyPaletteAnimator(Palette);
  Palette = previousPalette_;
  for (ModuleRecord& record : ModuleTable) {
    record.palette = Palette;
    record.dc = nullptr;
  }
  WindowDC = nullptr;
  layer::gfx::ReleaseDisplayDC(dc_);
}

void ModuleRun::Frames(int n) {
  ModuleRecord& r = Record();
  for (int f = 0; f < n; ++f) {
    const int steps = r.value[StrengthControl] >= 1 ? r.value[StrengthControl] : 1;
    for (int k = 0; k < steps; ++k)
      if (r.step(&r) == GiveUpFrame) break;
  }
}
