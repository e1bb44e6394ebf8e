#pragma once
// One module run alone, as the render thread runs it, on a palette display of its own: the
// control defaults, a seeded generator, then frames of "Strength" steps each. The tests and
// the benchmarks use it.

#include <functional>
#include <memory>

#include "layer/display.h"
#include "runtime/module_table.h"

class ModuleRun {
 public:
  // `adjust` may change the record's controls before the module is prepared, created and
  // started.
  ModuleRun(int module, int width, int height, unsigned seed, const std::function<void(ModuleRecord&)>& adjust = {});
  ~ModuleRun();
  ModuleRun(const ModuleRun&) = delete;
  ModuleRun& operator=(const ModuleRun&) = delete;

  // `n` frames: each makes "Strength" steps (one when it is below 1), or fewer when a step gives
  // up the frame.
  void Frames(int n);
  ModuleRecord& Record() { return ModuleTable[module_]; }
  HDC Dc() const { return dc_; }
  layer::gfx::Snapshot Snapshot() { return layer::gfx::TakeSnapshot(*display_); }
  // Whether the frames since the last call changed any pixel (a module may hold its picture
  // for a while).
  bool Drew() {
    const auto changes = layer::gfx::TakeChanges(*display_);
    return changes && !changes->empty();
  }

 private:
  int module_;
  std::shared_ptr<layer::gfx::Display> display_;
  HDC dc_ = nullptr;
  PaletteAnimator* previousPalette_ = nullptr;
};
