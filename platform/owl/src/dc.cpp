#include "owl/dc.h"

#include "layer/host.h"
#include "win/user.h"

void RestoreDesktop() {
  const layer::host::Picture& desktop = layer::host::DesktopPicture();
  if (desktop.width <= 0 || desktop.height <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = desktop.width;
  info.bmiHeader.biHeight = -desktop.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC dc = GetDC(nullptr);
  StretchDIBits(dc, 0, 0, desktop.width, desktop.height, 0, 0, desktop.width, desktop.height, desktop.pixels.data(),
                &info, DIB_RGB_COLORS, SRCCOPY);
  ReleaseDC(nullptr, dc);
}

TWindowDC::TWindowDC(HWND window) : Window(window) { Handle = GetDC(Window); }

TWindowDC::~TWindowDC() { ReleaseDC(Window, Handle); }
