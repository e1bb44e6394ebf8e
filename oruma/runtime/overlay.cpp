// The text boxes: the name of the loaded set for a moment whenever it changes, and the three
// lines of CD information whenever the analyser changes them.

#include "runtime/overlay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/settings_store.h"
#include "runtime/sound_link.h"
#include "win/gdi.h"
#include "win/system.h"

RECT InfoRect{};
RECT NameRect{};
DWORD InfoHideTime = BoxHidden;
DWORD NameHideTime = BoxHidden;
DWORD (*OverlayClock)() = GetTickCount;

namespace {

// The frame around the text: 8 pixels from the outer edge to the text rectangle, 29 pixels
// beside the text on each side, 44 pixels of height in all.
constexpr int FrameInset = 8;
constexpr int EtchInset = 6;
constexpr int SideMargin = 29;
constexpr int FrameHeight = 44;
// Windows this much or less around a box are too small for it (the control panel's preview).
constexpr int MinimumBottom = 100;
constexpr int MinimumLeft = 100;
constexpr int SpareWidth = 80;

HDC OverlayDC = nullptr;
HWND OverlayWindow = nullptr;
RECT ClientRect{};
std::uint32_t LastInfoSerial = 0xFFFFFFFF;
char LastShownName[128];

bool Hidden(DWORD hideTime) { return hideTime == BoxHidden; }

RECT Shrunk(RECT r, int by) { return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by}; }

SIZE Measure(const char* text) {
  SIZE size{};
  GetTextExtentPoint32A(OverlayDC, text, static_cast<int>(std::strlen(text)), &size);
  return size;
}

// The box is marked hidden before this, so only the other box stays cut out of the clip.
void RemoveBox(const RECT& r) {
  SelectClipRgn(OverlayDC, nullptr);
  FillRect(OverlayDC, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  GdiFlush();
  ExcludeOverlayRects();
}

void DrawBox(RECT r, const char* text) {
  DrawEdge(OverlayDC, &r, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
  RECT raised = Shrunk(r, FrameInset);
  DrawEdge(OverlayDC, &raised, EDGE_RAISED, BF_RECT);
  RECT etched = Shrunk(r, EtchInset);
  DrawEdge(OverlayDC, &etched, EDGE_ETCHED, BF_RECT);
  SetBkMode(OverlayDC, TRANSPARENT);
  // Not single-line: the lines start at the top of the text rectangle, centred across it.
  RECT textRect = Shrunk(r, FrameInset);
  DrawTextA(OverlayDC, text, -1, &textRect, DT_CENTER | DT_VCENTER);
  ExcludeOverlayRects();
}

void DrawInfoBox() {
  SharedSoundBlock* block = SettingsBlock();
  char line1[InfoLineSize], line2[InfoLineSize], line3[InfoLineSize];
  GetText(block, infoLine1, line1);
  GetText(block, infoLine2, line2);
  GetText(block, infoLine3, line3);
  // No first line, no box; it is not on screen either, so nothing is cut out or blacked later.
  if (line1[0] == '\0') {
    InfoHideTime = BoxHidden;
    return;
  }
  const SIZE s1 = Measure(line1), s2 = Measure(line2), s3 = Measure(line3);
  const int w = std::max({s1.cx, s2.cx, s3.cx}) + 2 * SideMargin;
  const int h = 3 * s1.cy + FrameHeight;
  InfoRect = RECT{0, ClientRect.bottom - h, w, ClientRect.bottom};
  char text[3 * InfoLineSize + 3];
  std::snprintf(text, sizeof text, "%s\n%s\n%s", line1, line2, line3);
  if (InfoRect.bottom > MinimumBottom && ClientRect.right - SpareWidth > InfoRect.right)
    DrawBox(InfoRect, text);
  else
    InfoHideTime = BoxHidden;
}

void DrawNameBox() {
  const SIZE s = Measure(CurrentSetName);
  const int half = (s.cx >> 1) + SideMargin;
  const int mid = ClientRect.right / 2;
  NameRect = RECT{mid - half, 0, mid + half, s.cy + FrameHeight};
  if (NameRect.left > MinimumLeft && ClientRect.bottom + SpareWidth > NameRect.bottom)
    DrawBox(NameRect, CurrentSetName);
  else
    NameHideTime = BoxHidden;
}

// The name box remembers what fits its 128 bytes; a longer name compares by that much, so it
// is shown once rather than at every frame.
bool NameChanged() { return std::strncmp(CurrentSetName, LastShownName, sizeof LastShownName - 1) != 0; }

}  // namespace

void InitOverlay(HDC dc, HWND window) {
  OverlayDC = dc;
  OverlayWindow = window;
  ClientRect = RECT{};
  GetClientRect(window, &ClientRect);
  InfoRect = NameRect = RECT{};
  InfoHideTime = NameHideTime = BoxHidden;
  LastInfoSerial = 0xFFFFFFFF;
  LastShownName[0] = '\0';
  const bool full = GetDeviceCaps(dc, HORZRES) == ClientRect.right && GetDeviceCaps(dc, VERTRES) == ClientRect.bottom;
  Set(SettingsBlock(), fullScreen, full ? 1 : 0);
  SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
}

void InfoBoxStep() {
  if (!AnalyserRunning()) return;
  const DWORD now = OverlayClock();
  const auto serial = static_cast<std::uint32_t>(Get(SettingsBlock(), infoSerial));
  if (now > InfoHideTime || serial != LastInfoSerial) {
    InfoHideTime = BoxHidden;
    RemoveBox(InfoRect);
  }
  if (ShowInfo && serial != LastInfoSerial) {
    InfoHideTime = now + InfoBoxMilliseconds;
    LastInfoSerial = serial;
    DrawInfoBox();
  }
}

void NameBoxStep() {
  if (!ShowName) return;
  const DWORD now = OverlayClock();
  const bool changed = NameChanged();
  if (now > NameHideTime || changed) {
    NameHideTime = BoxHidden;
    RemoveBox(NameRect);
  }
  if (changed) {
    NameHideTime = now + NameBoxMilliseconds;
    DrawNameBox();
    std::snprintf(LastShownName, sizeof LastShownName, "%.127s", CurrentSetName);
  }
}

void ExcludeOverlayRects() {
  if (!Hidden(InfoHideTime)) ExcludeClipRect(OverlayDC, InfoRect.left, InfoRect.top, InfoRect.right, InfoRect.bottom);
  if (!Hidden(NameHideTime)) ExcludeClipRect(OverlayDC, NameRect.left, NameRect.top, NameRect.right, NameRect.bottom);
}
