#pragma once
// The Windows declarations behind "win/commdlg.h".

// windows.h first, as the others need it.
// clang-format off
#include <windows.h>
#include <commdlg.h>
#include <dlgs.h>
// clang-format on
