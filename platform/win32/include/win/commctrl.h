#pragma once
// The Windows declarations behind "win/commctrl.h".

#include <windows.h>
#include <commctrl.h>
