#pragma once
// The Windows declarations behind "win/types.h".

#include <windows.h>
