#pragma once
// The Windows declarations behind "win/prsht.h".

// windows.h first, as the others need it.
// clang-format off
#include <windows.h>
#include <prsht.h>
// clang-format on

// The wizard's buttons, as the system's macro sets them, without its cast.
#undef PropSheet_SetWizButtons
inline void PropSheet_SetWizButtons(HWND sheet, DWORD buttons) {
  PostMessageA(sheet, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(buttons));
}
