#pragma once
// The Windows declarations behind "win/mapping.h".

#include <windows.h>
