#pragma once
// The analyser's main window, of class "QwAurvoxClassName": the 16 bands and the two levels,
// live. It ends on WM_CLOSE, at the end of a WAVE input, and when EndRequested is set.

#include <csignal>

#include "capture.h"
#include "win/user.h"

// Set by the end signals; the window ends at its next tick.
extern volatile std::sig_atomic_t EndRequested;

// Creates and shows the window (minimised when asked). Null when it cannot be made.
HWND CreateSpectrumWindow(Capture& capture, bool minimised);
