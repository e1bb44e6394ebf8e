#pragma once
// What the page templates share: the page size and font, the control styles, and the
// repeated groups of the palette and sound pages.

#include "win/commctrl.h"
#include "win/dialog.h"

namespace oruma_templates {

inline constexpr DWORD PageStyle = WS_CHILD | DS_CONTROL;
inline constexpr short PageWidth = 300;
inline constexpr short PageHeight = 214;
inline constexpr const char* Font = "MS Sans Serif";

inline constexpr DWORD Label = SS_LEFT | WS_VISIBLE;
inline constexpr DWORD Group = BS_GROUPBOX | WS_VISIBLE;
inline constexpr DWORD Check = BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP;
inline constexpr DWORD Radio = BS_AUTORADIOBUTTON | WS_VISIBLE;
inline constexpr DWORD Push = BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP;
inline constexpr DWORD Slider = TBS_HORZ | TBS_NOTICKS | WS_VISIBLE | WS_TABSTOP;
inline constexpr DWORD Number = ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP;
// A number box that only shows its slider's position.
inline constexpr DWORD ShownNumber = ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_DISABLED;
inline constexpr DWORD ReadOnlyNumber = ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE;
inline constexpr DWORD Spin = UDS_ARROWKEYS | WS_VISIBLE;
inline constexpr DWORD DropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP;
inline constexpr DWORD Note = ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER | WS_VISIBLE;

// Registers DLGMAIN, DLGPALETTE, DLGSOUND, DLGVIDEO and the empty dialog 2003.
void RegisterFixedPages();
// Registers the eleven module templates.
void RegisterModulePages();

}  // namespace oruma_templates

// One radio column of the palette page's "Animation method" grid, its own group.
// clang-format off
#define METHOD_COLUMN(x, ramp, fade, smooth, coarse, blackout, random)                       \
  {"BUTTON", Radio | WS_GROUP | WS_TABSTOP, x, 160, 10, 8, ramp}, {"BUTTON", Radio, x, 168, 10, 8, fade}, \
      {"BUTTON", Radio, x, 176, 10, 8, smooth}, {"BUTTON", Radio, x, 184, 10, 8, coarse},                   \
      {"BUTTON", Radio, x, 192, 10, 8, blackout}, {"BUTTON", Radio, x, 200, 10, 8, random}
// clang-format on

// One channel row of the sound page.
// clang-format off
#define SOUND_ROW(y, label, lowSlider, lowBox, highSlider, highBox, senseBox, senseSpin, sourceList)         \
  {"STATIC", Label, 12, y + 2, 30, 8, -1, label}, {TRACKBAR_CLASSA, Slider, 44, y, 52, 12, lowSlider},       \
      {"EDIT", Number, 96, y + 1, 22, 11, lowBox}, {TRACKBAR_CLASSA, Slider, 120, y, 52, 12, highSlider},    \
      {"EDIT", Number, 172, y + 1, 22, 11, highBox}, {"EDIT", ReadOnlyNumber, 198, y + 1, 16, 11, senseBox}, \
      {UPDOWN_CLASSA, Spin, 214, y + 1, 9, 11, senseSpin}, {"COMBOBOX", DropList, 230, y, 58, 120, sourceList}
// clang-format on
