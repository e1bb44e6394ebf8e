#pragma once
// The Windows declarations behind "win/commctrl.h".

// windows.h first, as the others need it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on
