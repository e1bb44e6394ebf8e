// SIGTERM and SIGINT end every program with a window as its user would: a saver as by a key
// press, a dialog, sheet or wizard as by its close box (Cancel), a program as by closing its
// main window. The window thread reads the signal pipe (layer/end_signals.h) and asks for the
// program's end.

#include "end_signals.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include "host/app.h"
#include "layer/end_signals.h"
#include "window_automation.h"

namespace layer::host::detail {

void ListenForEndSignals() {
  static bool listening = false;
  const int fd = EndSignalFd();
  if (listening || fd < 0 || !HaveApp()) return;
  listening = true;
  auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [fd] {
    char bytes[16];
    while (read(fd, bytes, sizeof bytes) > 0) {
    }
    RequestEnd();
  });
}

}  // namespace layer::host::detail
