#pragma once
// The process's own Xlib connection for looking at other programs' windows and the display's
// modes. Opened on first use and again when DISPLAY changes; every use holds one lock, so the
// connection needs no Xlib thread support. X protocol errors on it (a window that vanished
// between two requests) are recorded, never fatal.

#include <X11/Xlib.h>

#include <functional>

namespace layer::sys::x11 {

// Runs fn with the connection; false (fn not run) when there is no display.
bool WithDisplay(const std::function<void(Display*)>& fn);

// Clears and then reads the error flag of the connection (call inside WithDisplay).
void ClearErrors(Display* display);
bool HadError(Display* display);

}  // namespace layer::sys::x11
