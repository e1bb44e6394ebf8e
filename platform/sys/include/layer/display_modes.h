#pragma once
// The host's side of display modes: told when the mode changed, so that it can send
// WM_DISPLAYCHANGE (wParam bits per pixel, lParam MAKELPARAM(width, height)) to its top-level
// windows, as Windows does.

#include <functional>

#include "win/types.h"

namespace layer::sys {

using DisplayChangeListener = std::function<void(DWORD bitsPerPixel, DWORD width, DWORD height)>;
void SetDisplayChangeListener(DisplayChangeListener listener);

// The colour depth the process draws at whatever the mode (8 for a palette display), or 0 for
// the modes' own. With a depth, the current mode reads at that depth, every size is listed at
// it too, and a change of mode is reported at it: GetDeviceCaps, EnumDisplaySettings and
// WM_DISPLAYCHANGE tell of one screen.
void SetDrawnDepth(DWORD bitsPerPixel);

// For tests: forget the recorded current mode of the process.
void ResetDisplayModesForTesting();

}  // namespace layer::sys
