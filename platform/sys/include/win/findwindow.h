#pragma once
// Finding a top-level window by class and title, the process's own windows first, then those
// of other programs (layer/foreign_windows.h).

#include "win/types.h"

// lpClassName or lpWindowName may be null (matches any). Null when nothing matches.
HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName);
