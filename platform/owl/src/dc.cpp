/*
 * Ties a window's device context to an object's lifetime and forwards desktop repaints.
 */
#include "owl/dc.h"

#include "layer/host.h"
#include "win/user.h"

void RestoreDesktop() { layer::host::RepaintDesktop(); }

TWindowDC::TWindowDC(HWND window) : Window(window) { Handle = GetDC(Window); }

TWindowDC::~TWindowDC() { ReleaseDC(Window, Handle); }
