#pragma once
// The Windows declarations behind "win/system.h".

#include <windows.h>
