#pragma once
// The Windows declarations behind "win/gdi.h", and the palette calls of a palette display
// emulated on a true-colour screen (platform/win32/src/palette_display.cpp).

#include <windows.h>

HPALETTE SaversCreatePalette(const LOGPALETTE* palette);
BOOL SaversAnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
UINT SaversSetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
HPALETTE SaversSelectPalette(HDC dc, HPALETTE palette, BOOL background);
UINT SaversRealizePalette(HDC dc);
int SaversGetDeviceCaps(HDC dc, int index);

#ifndef SAVERS_WIN32_BACKEND
#define CreatePalette SaversCreatePalette
#define AnimatePalette SaversAnimatePalette
#define SetPaletteEntries SaversSetPaletteEntries
#define SelectPalette SaversSelectPalette
#define RealizePalette SaversRealizePalette
#define GetDeviceCaps SaversGetDeviceCaps
#endif
