#include "owl/dc.h"

#include <algorithm>
#include <vector>

#include "layer/host.h"
#include "win/user.h"

namespace {

// Screen DCs and the window covering the screen. Window code runs on the thread of the
// message loop only, so plain globals do.
std::vector<TWindowDC*>& ScreenDCs() {
  static std::vector<TWindowDC*> dcs;
  return dcs;
}
HWND gCover = nullptr;

HWND ScreenSurface() { return gCover; }

void RebindAll() {
  for (TWindowDC* dc : ScreenDCs()) dc->Rebind();
}

// Paints the desktop picture over the desktop's surface, as the screen looks with no
// window on it.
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
  StretchDIBits(dc, 0, 0, desktop.width, desktop.height, 0, 0, desktop.width, desktop.height,
                desktop.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  ReleaseDC(nullptr, dc);
}

}  // namespace

TWindowDC::TWindowDC(HWND window) : Window(window) {
  if (Window == nullptr) {
    ScreenDCs().push_back(this);
    Handle = GetDC(ScreenSurface());
  } else {
    Handle = GetDC(Window);
  }
}

TWindowDC::~TWindowDC() {
  if (Window == nullptr) {
    auto& dcs = ScreenDCs();
    dcs.erase(std::remove(dcs.begin(), dcs.end(), this), dcs.end());
    ReleaseDC(ScreenSurface(), Handle);
  } else {
    ReleaseDC(Window, Handle);
  }
}

void TWindowDC::Rebind() {
  if (Window != nullptr) return;
  HDC next = GetDC(ScreenSurface());
  if (Handle != nullptr) ReleaseDC(nullptr, Handle);
  Handle = next;
}

void CoverScreen(HWND window) {
  if (window == nullptr || window == gCover) return;
  RECT client{};
  GetClientRect(window, &client);
  HDC screen = GetDC(gCover);
  HDC target = GetDC(window);
  BitBlt(target, 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY);
  ReleaseDC(window, target);
  ReleaseDC(gCover, screen);
  gCover = window;
  RebindAll();
}

void UncoverScreen(HWND window) {
  if (window == nullptr || window != gCover) return;
  gCover = nullptr;
  RestoreDesktop();
  RebindAll();
}
