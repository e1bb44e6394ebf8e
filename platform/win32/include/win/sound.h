#pragma once
// The Windows declarations behind "win/sound.h".

// windows.h first, as the others need it.
// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on
