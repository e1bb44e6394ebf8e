// Without the dialogs layer the about box and the open dialog are not available; the two
// commands do nothing.

#include "avdview.h"

void RegisterAvdViewDialogs() {}
void ShowAboutBox(HWND /*hwndOwner*/) {}
void OpenAvdFile(HWND /*hwndOwner*/, HWND /*hwndText*/) {}
