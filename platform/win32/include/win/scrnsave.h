#pragma once
// The Windows declarations behind "win/scrnsave.h", and what our screen saver library adds: a
// program may define ScreenSaverStartup for what it sets up before any window or dialog (its
// registered resources); by default there is nothing to do.

// windows.h first, as the others need it.
// clang-format off
#include <windows.h>
#include <scrnsave.h>
// clang-format on

void ScreenSaverStartup();
