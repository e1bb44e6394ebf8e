#pragma once
// SIGTERM and SIGINT as the user's end of a program (see end_signals.cpp).

namespace layer::host::detail {

// Installs the handlers; from then on a signal is the program's end request.
void CatchEndSignals();
// Hands the signals to the window thread once the toolkit runs (RequestEnd there).
void ListenForEndSignals();
bool EndSignalled();

}  // namespace layer::host::detail
