#pragma once
// The Windows declarations behind "win/shell.h".

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
