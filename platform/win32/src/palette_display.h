#pragma once
// The emulated palette display of a saver window (palette_display.cpp).

#include "win/user.h"

namespace layer::win32 {

// Shows the window's palette surface through its current colour table; nothing without one.
void PresentPaletteSurface(HWND window);
// Frees the window's palette surface, when the window goes.
void ForgetPaletteSurface(HWND window);

}  // namespace layer::win32
