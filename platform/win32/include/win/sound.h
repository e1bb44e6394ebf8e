#pragma once
// The Windows declarations behind "win/sound.h".

#include <windows.h>
#include <mmsystem.h>
