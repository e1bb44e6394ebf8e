#pragma once
// The Windows declarations behind "win/scrnsave.h".

#include <windows.h>
#include <scrnsave.h>
