#pragma once
// The Windows declarations behind "win/thread.h".

#include <windows.h>
