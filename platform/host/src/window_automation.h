#pragma once
// The automation variables that act on windows: SAVERS_RUN_MS, SAVERS_CAPTURE, SAVERS_DUMP.

#include <functional>

#include "host/window.h"

namespace layer::host::detail {

// A top-level window was made: the first one starts the SAVERS_RUN_MS clock.
void NoteWindowCreated(const WindowPtr& window);
// A top-level window or a box now waits for a person: the SAVERS_RUN_MS clock starts if it has
// not, and an end asked for before there was anything to close ends it at once.
void NoteWaitingForAPerson();
// A top-level window is about to be destroyed: its controls are dumped and its last frame
// captured.
void NoteWindowClosing(const WindowPtr& window);

// What "end the program" means (SAVERS_RUN_MS, SIGTERM): by default WM_CLOSE to the main window,
// or a key press to a window marked as a saver; with nothing to close yet, the first window or
// box shown. Runs on the window thread.
void RequestEnd();
void SetEndRequest(std::function<void()> request);

// The dump lines of a window's controls (also used by tests).
std::vector<std::string> DumpLines(const WindowPtr& topLevel);

}  // namespace layer::host::detail
