#pragma once
// The Windows declarations behind "win/shell.h".

// windows.h first, as the others need it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
// clang-format on
