#pragma once
// The Windows declarations behind "win/commdlg.h".

#include <windows.h>
#include <commdlg.h>
