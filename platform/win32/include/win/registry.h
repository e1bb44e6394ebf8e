#pragma once
// The Windows declarations behind "win/registry.h".

#include <windows.h>
