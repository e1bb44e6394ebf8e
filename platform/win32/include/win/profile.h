#pragma once
// The Windows declarations behind "win/profile.h".

#include <windows.h>
