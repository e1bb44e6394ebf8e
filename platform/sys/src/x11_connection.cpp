#include "x11_connection.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "environment.h"

namespace layer::sys::x11 {
namespace {

std::mutex mutex;
Display* connection = nullptr;
std::string connectionName;
std::atomic<Display*> ours{nullptr};
std::atomic<bool> errorSeen{false};
XErrorHandler previousHandler = nullptr;

std::atomic<bool> broken{false};

XIOErrorHandler previousIoHandler = nullptr;
// Connections whose server is gone are kept, not freed: Xlib cannot close them cleanly.
std::vector<Display*>& DeadConnections() {
  static auto* dead = new std::vector<Display*>;  // never destroyed, so they stay reachable
  return *dead;
}

// The server went away: Xlib would end the process; the connection is dropped instead.
void OnConnectionLost(Display*, void*) { broken = true; }
int OnIoError(Display* display) {
  if (display == ours.load()) {
    broken = true;
    return 0;
  }
  return previousIoHandler ? previousIoHandler(display) : 0;
}

// True when the server closed the connection (for example an X server that was restarted).
bool Hungup(Display* display) {
  pollfd p{ConnectionNumber(display), 0, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

// Closes the connection; one whose server is gone is only cut off, since closing it would
// talk to the server.
void Drop(bool dead) {
  if (dead) {
    ::close(ConnectionNumber(connection));
    DeadConnections().push_back(connection);
  } else {
    XCloseDisplay(connection);
  }
  ours = nullptr;
  connection = nullptr;
  broken = false;
}

int OnError(Display* display, XErrorEvent* event) {
  if (display == ours.load()) {
    errorSeen = true;
    return 0;
  }
  return previousHandler ? previousHandler(display, event) : 0;
}

}  // namespace

bool WithDisplay(const std::function<void(Display*)>& fn) {
  const std::optional<std::string> name = X11DisplayName();
  std::lock_guard lock(mutex);
  if (!name) return false;
  if (connection) {
    const bool dead = broken || Hungup(connection);
    if (dead || connectionName != *name) Drop(dead);
  }
  if (!connection) {
    static std::once_flag handlerInstalled;
    std::call_once(handlerInstalled, [] {
      previousHandler = XSetErrorHandler(OnError);
      previousIoHandler = XSetIOErrorHandler(OnIoError);
    });
    connection = XOpenDisplay(name->c_str());
    if (!connection) return false;
    XSetIOErrorExitHandler(connection, OnConnectionLost, nullptr);
    connectionName = *name;
    ours = connection;
  }
  fn(connection);
  if (broken) Drop(true);
  return true;
}

void ClearErrors(Display* display) {
  XSync(display, False);
  errorSeen = false;
}

bool HadError(Display* display) {
  XSync(display, False);
  return errorSeen.exchange(false);
}

}  // namespace layer::sys::x11
