#pragma once
// The Windows declarations behind "win/dialog.h", and the dialog calls that take a program's
// registered templates (layer/dialog_templates.h) as in-memory templates.

#include <windows.h>

#include "win/user.h"

// A dialog's result and user value are whole LONG_PTRs on 64-bit Windows, at other offsets than
// the 32-bit DWL_ ones the programs name (GetWindowLongA and SetWindowLongA reach them there:
// win/user.h).
#define DWL_MSGRESULT DWLP_MSGRESULT
#define DWL_DLGPROC DWLP_DLGPROC
#define DWL_USER DWLP_USER

INT_PTR SaversDialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM parameter);
HWND SaversCreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM parameter);

#ifndef SAVERS_WIN32_BACKEND
#define DialogBoxParamA SaversDialogBoxParamA
#define CreateDialogParamA SaversCreateDialogParamA
#endif

// The id of controls no code refers to, as resource scripts define it.
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
