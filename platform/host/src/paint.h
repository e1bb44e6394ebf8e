#pragma once

#include "host/window.h"

namespace layer::host::detail {

// A new display of the window's client size and the current display kind, showing the desktop
// picture under the window, as a screen shows what was there until the window paints. A display
// the window has already is resized in place; false when a drawing thread holds it (try again).
bool MakeDisplay(const WindowPtr& window);

// The window covers the screen from now on (it is the saver's): it shows what was drawn on the
// screen under it, and screen DCs draw on it until it is destroyed.
void CoverScreen(const WindowPtr& window);

}  // namespace layer::host::detail
