// The text boxes. Only the part the runtime needs is here so far: the overlay learns its DC
// and window and tells the analyser whether the saver fills the screen; the boxes themselves
// are not drawn yet.

#include "overlay.h"

#include "sound_link.h"
#include "win/gdi.h"

namespace {
HDC OverlayDC = nullptr;
HWND OverlayWindow = nullptr;
RECT ClientRect{};
}  // namespace

void InitOverlay(HDC dc, HWND window) {
  OverlayDC = dc;
  OverlayWindow = window;
  GetClientRect(window, &ClientRect);
  const bool full = GetDeviceCaps(dc, HORZRES) == ClientRect.right && GetDeviceCaps(dc, VERTRES) == ClientRect.bottom;
  Set(SettingsBlock(), fullScreen, full ? 1 : 0);
  SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
}

void InfoBoxStep() {}
void NameBoxStep() {}
void ExcludeOverlayRects() {}
