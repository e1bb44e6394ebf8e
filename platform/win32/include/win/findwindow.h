#pragma once
// The Windows declarations behind "win/findwindow.h".

#include <windows.h>
