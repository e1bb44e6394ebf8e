#pragma once
// The text boxes over the picture: the set name at the top, the CD information at the bottom
// left. The render thread calls one step of each per frame, after the modules have drawn.
// While a box is on screen its rectangle is cut out of the window DC's clipping region, so the
// modules draw around it.

#include <cstdint>

#include "win/user.h"

inline constexpr DWORD InfoBoxMilliseconds = 4332;
inline constexpr DWORD NameBoxMilliseconds = 2144;
// A hide time that means "not on screen".
inline constexpr DWORD BoxHidden = 0xFFFFFFFF;

void InitOverlay(HDC dc, HWND window);
void InfoBoxStep();
void NameBoxStep();
void ExcludeOverlayRects();

// Where each box was placed last, and when it goes (BoxHidden while it is not shown).
extern RECT InfoRect;
extern RECT NameRect;
extern DWORD InfoHideTime;
extern DWORD NameHideTime;

// The tick count the boxes read (GetTickCount; tests put a clock of their own here).
extern DWORD (*OverlayClock)();
