#pragma once
// Per-thread message queues.

#include "win/user.h"

namespace layer::host::detail {

// Posts to the queue of the window's thread (or the calling thread for a null window).
bool Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Wakes the thread that owns `hwnd` (after its update region or timers changed).
void Wake(DWORD thread);
// Removes the timers and posted messages of a destroyed window.
void ForgetWindow(HWND hwnd);
// A window procedure threw: the thread's loop ends with this exit code as soon as it asks for
// its next message.
void FatalQuit(int code);
// Dispatches everything waiting for this thread except WM_QUIT; used while a modal box or menu
// runs its own loop, so that timers and painting go on.
void PumpPending();

}  // namespace layer::host::detail
