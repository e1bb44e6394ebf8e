#pragma once
// The Windows declarations behind "win/resource.h".

#include <windows.h>
