/*
 * Turns SIGTERM and SIGINT into a byte on a pipe, so that the program can watch EndSignalFd and
 * shut down in ordinary code rather than inside a signal handler.
 */
#include "layer/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "layer/automation.h"

namespace layer {
namespace {

int gSignalPipe[2] = {-1, -1};

void OnEndSignal(int) {
  const char byte = 1;
  // A full pipe makes this non-blocking write fail, which loses nothing: unread bytes already
  // announce the end.
  [[maybe_unused]] const auto written = write(gSignalPipe[1], &byte, 1);
}

}  // namespace

void CatchEndSignals() {
  // Repeated calls stop here, and if the pipe cannot be made the signals keep their earlier
  // handling.
  if (gSignalPipe[0] >= 0 || pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

int EndSignalFd() { return gSignalPipe[0]; }

void StartWindowProgram() {
  automation::RequireDisplay();
  CatchEndSignals();
}

}  // namespace layer
