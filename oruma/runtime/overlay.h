#pragma once
// The text boxes over the picture: the set name at the top, the CD information at the bottom
// left. The render thread calls one step of each per frame.

#include "win/user.h"

void InitOverlay(HDC dc, HWND window);
void InfoBoxStep();
void NameBoxStep();
void ExcludeOverlayRects();
