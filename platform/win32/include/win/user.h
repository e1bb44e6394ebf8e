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
// A window's longs as the programs hold them, pointer-sized as on Linux: the system's indices
// (GWL_USERDATA, GWL_WNDPROC, ...) and a dialog's result and user value as whole LONG_PTRs, a
// class's extra bytes as 32-bit LONGs.
LONG_PTR SaversGetWindowLongA(HWND window, int index);
LONG_PTR SaversSetWindowLongA(HWND window, int index, LONG_PTR value);
#ifndef GWL_USERDATA
#define GWL_USERDATA GWLP_USERDATA
#define GWL_WNDPROC GWLP_WNDPROC
#define GWL_HINSTANCE GWLP_HINSTANCE
#define GWL_HWNDPARENT GWLP_HWNDPARENT
#endif

// Signed coordinates of a mouse message's lParam.
inline constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lp))); }
inline constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lp))); }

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
#define GetWindowLongA SaversGetWindowLongA
#define SetWindowLongA SaversSetWindowLongA
#define GetDC SaversGetDC
#define ReleaseDC SaversReleaseDC
#define BeginPaint SaversBeginPaint
#define EndPaint SaversEndPaint
#endif
