#pragma once
// The host's side of display modes: told when the mode changed, so that it can send
// WM_DISPLAYCHANGE (wParam bits per pixel, lParam MAKELPARAM(width, height)) to its top-level
// windows, as Windows does.

#include <functional>

#include "win/types.h"

namespace layer::sys {

using DisplayChangeListener = std::function<void(DWORD bitsPerPixel, DWORD width, DWORD height)>;
void SetDisplayChangeListener(DisplayChangeListener listener);

// For tests: forget the recorded current mode of the process.
void ResetDisplayModesForTesting();

}  // namespace layer::sys
