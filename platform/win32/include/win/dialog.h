#pragma once
// The Windows declarations behind "win/dialog.h", and the dialog calls that take a program's
// registered templates (layer/dialog_templates.h) as in-memory templates.

#include <windows.h>

// A dialog's result and user value are whole LONG_PTRs on 64-bit Windows, at other offsets than
// the 32-bit DWL_ ones the programs name; their GetWindowLongA and SetWindowLongA reach them
// there, and every other window's long as before (the programs hold LONG_PTR values, as on
// Linux).
#define DWL_MSGRESULT DWLP_MSGRESULT
#define DWL_DLGPROC DWLP_DLGPROC
#define DWL_USER DWLP_USER
LONG_PTR SaversGetWindowLongA(HWND window, int index);
LONG_PTR SaversSetWindowLongA(HWND window, int index, LONG_PTR value);

INT_PTR SaversDialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM parameter);
HWND SaversCreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM parameter);

#ifndef SAVERS_WIN32_BACKEND
#define GetWindowLongA SaversGetWindowLongA
#define SetWindowLongA SaversSetWindowLongA
#define DialogBoxParamA SaversDialogBoxParamA
#define CreateDialogParamA SaversCreateDialogParamA
#endif

// The id of controls no code refers to, as resource scripts define it.
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
