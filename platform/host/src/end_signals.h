#pragma once
// The window thread's side of SIGTERM and SIGINT (see end_signals.cpp).

namespace layer::host::detail {

// Once the toolkit runs: each signal becomes RequestEnd on the window thread; one that came
// before is read at the first pass of the toolkit's loop.
void ListenForEndSignals();

}  // namespace layer::host::detail
