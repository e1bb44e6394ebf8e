#pragma once
// The entry of a Windows program. A program defines WinMain and links platform_winmain, whose
// main() calls it with the program's instance and the arguments part of its command line.

#include "win/types.h"

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd);
