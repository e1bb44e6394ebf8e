#pragma once
// The Windows declarations behind "win/scrnsave.h".

// windows.h first, as the others need it.
// clang-format off
#include <windows.h>
#include <scrnsave.h>
// clang-format on
