#pragma once
// A control that follows the oscillator or a sound source during a run: its value now.

#include <cstdint>

#include "runtime/module_table.h"
#include "runtime/sound_link.h"

// True when control i follows a source that changes while the module runs.
inline bool ControlFollowsSource(const ModuleRecord* r, int i) { return ControlIsLive(r->source[i]); }
