#pragma once
// The Windows declarations behind "win/shutdown.h".

#include <windows.h>
