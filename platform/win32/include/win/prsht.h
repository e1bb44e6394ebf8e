#pragma once
// The Windows declarations behind "win/prsht.h".

// windows.h first, as the others need it.
// clang-format off
#include <windows.h>
#include <prsht.h>
// clang-format on

// A sheet's pages from the program's registered templates (platform/win32/src/resources.cpp).
INT_PTR SaversPropertySheetA(LPCPROPSHEETHEADERA header);
#ifndef SAVERS_WIN32_BACKEND
#define PropertySheetA SaversPropertySheetA
#endif

// The wizard's buttons, as the system's macro sets them, without its cast.
#undef PropSheet_SetWizButtons
inline void PropSheet_SetWizButtons(HWND sheet, DWORD buttons) {
  PostMessageA(sheet, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(buttons));
}
