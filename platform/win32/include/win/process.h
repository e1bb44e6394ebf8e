#pragma once
// The Windows declarations behind "win/process.h".

#include <windows.h>
