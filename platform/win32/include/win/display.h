#pragma once
// The Windows declarations behind "win/display.h".

#include <windows.h>
