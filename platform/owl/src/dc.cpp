/*
 * Draws through DCs taken with GetDC and given back with ReleaseDC for the same window: TWindowDC
 * holds one for its lifetime, RestoreDesktop for a single unscaled copy, skipped when the picture
 * is empty.
 */
#include "owl/dc.h"

#include "layer/host.h"
#include "win/user.h"

void RestoreDesktop() {
  const layer::host::Picture& desktop = layer::host::DesktopPicture();
  if (desktop.width <= 0 || desktop.height <= 0) return;
  const BITMAPINFO info = layer::host::DibHeaderOf(desktop);
  HDC dc = GetDC(nullptr);
  StretchDIBits(dc, 0, 0, desktop.width, desktop.height, 0, 0, desktop.width, desktop.height, desktop.pixels.data(),
                &info, DIB_RGB_COLORS, SRCCOPY);
  ReleaseDC(nullptr, dc);
}

TWindowDC::TWindowDC(HWND window) : Window(window) { Handle = GetDC(Window); }

TWindowDC::~TWindowDC() { ReleaseDC(Window, Handle); }
