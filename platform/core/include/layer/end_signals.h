#pragma once
// SIGTERM and SIGINT as the user's end of a program. The programs' entries catch them first
// thing; the handler only notes the end and writes a byte to a pipe, and the window thread,
// once the toolkit runs, reads the pipe and ends the program as its user would (platform/host).

namespace layer {

// Installs the handlers (once); from then on a signal is the program's end request.
void CatchEndSignals();
// The pipe's reading end (non-blocking), or -1 before CatchEndSignals. A signal that came
// before anyone reads it waits there as a byte.
int EndSignalFd();

// The start of every program with windows: RequireDisplay (layer/automation.h), then
// CatchEndSignals.
void StartWindowProgram();

}  // namespace layer
