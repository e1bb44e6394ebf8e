#pragma once
// SAVERS_CAPTURE on Windows (capture.cpp).

#include "win/user.h"

namespace layer::win32 {

// With SAVERS_CAPTURE set, the window's client area as it is shown goes to that PNG file.
void CaptureOnClose(HWND window);

}  // namespace layer::win32
