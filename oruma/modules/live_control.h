#pragma once
// A control that follows the oscillator or a sound source during a run: its value now.

#include <cstdint>

#include "runtime/module_table.h"
#include "runtime/sound_link.h"

// The control's source evaluated over its range, truncated toward zero.
inline std::int32_t LiveControlValue(ModuleRecord* r, int i) {
  return TruncateLevel(EvaluateSource(r->source[i], &r->level[i], static_cast<float>(r->sense[i]),
                                      static_cast<float>(r->rangeLo[i]), static_cast<float>(r->rangeHi[i])));
}

// True when control i follows a source that changes while the module runs.
inline bool ControlFollowsSource(const ModuleRecord* r, int i) { return ControlIsLive(r->source[i]); }
