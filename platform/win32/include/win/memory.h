#pragma once
// The Windows declarations behind "win/memory.h".

#include <windows.h>
