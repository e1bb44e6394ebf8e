#pragma once
// The Windows declarations behind "win/user.h", and the calls that find a program's resources.
// A program registers its resources at start (layer/resources.h) instead of linking them into
// the executable; the calls below look there first and then in the module's own resources.
// Message boxes are logged, and answered by SAVERS_ANSWERS where it is set.

#include <windows.h>

HMENU SaversLoadMenuA(HINSTANCE instance, LPCSTR name);
HICON SaversLoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR SaversLoadCursorA(HINSTANCE instance, LPCSTR name);
int SaversLoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);
int SaversMessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
ATOM SaversRegisterClassA(const WNDCLASSA* windowClass);
ATOM SaversRegisterClassExA(const WNDCLASSEXA* windowClass);
// A saver window that asked for a palette display on a true-colour screen draws through an
// 8-bit surface of palette indices (platform/win32/src/palette_display.cpp).
HDC SaversGetDC(HWND window);
int SaversReleaseDC(HWND window, HDC dc);
HDC SaversBeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL SaversEndPaint(HWND window, const PAINTSTRUCT* paint);
HWND SaversCreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                           int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter);

#ifndef SAVERS_WIN32_BACKEND
#define MessageBoxA SaversMessageBoxA
#define LoadMenuA SaversLoadMenuA
#define LoadIconA SaversLoadIconA
#define LoadCursorA SaversLoadCursorA
#define LoadStringA SaversLoadStringA
#define RegisterClassA SaversRegisterClassA
#define RegisterClassExA SaversRegisterClassExA
#define CreateWindowExA SaversCreateWindowExA
#define GetDC SaversGetDC
#define ReleaseDC SaversReleaseDC
#define BeginPaint SaversBeginPaint
#define EndPaint SaversEndPaint
#endif
