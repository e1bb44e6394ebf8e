#pragma once
// The Windows declarations behind "win/security.h".

#include <windows.h>
