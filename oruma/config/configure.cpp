// The configuration dialog. Its pages are not built yet: the dialog closes as soon as it
// opens, and the saver keeps its stored settings.

#include "win/scrnsave.h"

BOOL WINAPI ScreenSaverConfigureDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }
