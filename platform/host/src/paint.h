#pragma once

#include "host/window.h"

namespace layer::host::detail {

// A new display of the window's client size and the current display kind, showing the desktop
// picture under the window, as a screen shows what was there until the window paints.
void MakeDisplay(const WindowPtr& window);

}  // namespace layer::host::detail
