#pragma once
// The Windows declarations behind "win/gdi.h".

#include <windows.h>
