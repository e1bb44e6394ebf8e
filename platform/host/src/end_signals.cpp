// SIGTERM and SIGINT end every program with a window as its user would: a saver as by a key
// press, a dialog, sheet or wizard as by its close box (Cancel), a program as by closing its
// main window. The handler only notes the end and writes a byte; the window thread acts on it.

#include "end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>

#include "host/app.h"
#include "window_automation.h"

namespace layer::host::detail {
namespace {

int gSignalPipe[2] = {-1, -1};
volatile std::sig_atomic_t gEndSignals = 0;

void OnEndSignal(int) {
  gEndSignals = 1;
  const char byte = 1;
  [[maybe_unused]] const auto written = write(gSignalPipe[1], &byte, 1);
}

}  // namespace

void CatchEndSignals() {
  if (gSignalPipe[0] >= 0 || pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

void ListenForEndSignals() {
  static bool listening = false;
  if (listening || gSignalPipe[0] < 0 || !HaveApp()) return;
  listening = true;
  auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char bytes[16];
    while (read(gSignalPipe[0], bytes, sizeof bytes) > 0) {
    }
    RequestEnd();
  });
  // A signal that came before the toolkit ran.
  if (gEndSignals > 0) {
    const char byte = 1;
    [[maybe_unused]] const auto written = write(gSignalPipe[1], &byte, 1);
  }
}

bool EndSignalled() { return gEndSignals > 0; }

}  // namespace layer::host::detail
