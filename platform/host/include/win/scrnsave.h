#pragma once
// The screen saver library: what a saver program supplies and what the library offers it.
// The program defines the three entry points below and links platform_saver_main, which
// provides the process entry and runs them through layer::host::RunScreenSaver. A program may
// also define ScreenSaverStartup for what Windows gives it before WinMain and we must set up
// (its compiled-in resources, the display's kind); by default there is nothing to do.

#include "win/user.h"

// Supplied by the program.
LRESULT WINAPI ScreenSaverProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI ScreenSaverConfigureDialog(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI RegisterDialogClasses(HANDLE hInst);
// Optional: run once the switches are read, before any window or dialog.
void ScreenSaverStartup();

// Offered by the library: ends the saver on keys, buttons and mouse movement, hides the cursor
// over the full-screen window and hands everything else to DefWindowProcA.
LRESULT WINAPI DefScreenSaverProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The configuration dialog's template.
inline constexpr int DLG_SCRNSAVECONFIGURE = 2003;
// The saver's description string and the class icon.
inline constexpr int IDS_DESCRIPTION = 1;
inline constexpr int ID_APP = 100;

inline constexpr char SCREENSAVER_CLASS[] = "WindowsScreenSaverClass";
