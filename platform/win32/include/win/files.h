#pragma once
// The Windows declarations behind "win/files.h".

#include <windows.h>
