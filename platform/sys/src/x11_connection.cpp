#include "x11_connection.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "environment.h"

namespace layer::sys::x11 {
namespace {

std::mutex mutex;
Display* connection = nullptr;
std::string connectionName;
std::atomic<Display*> ours{nullptr};
std::atomic<bool> errorSeen{false};
XErrorHandler previousHandler = nullptr;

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
  if (connection && connectionName != *name) {
    ours = nullptr;
    XCloseDisplay(connection);
    connection = nullptr;
  }
  if (!connection) {
    static std::once_flag handlerInstalled;
    std::call_once(handlerInstalled, [] { previousHandler = XSetErrorHandler(OnError); });
    connection = XOpenDisplay(name->c_str());
    if (!connection) return false;
    connectionName = *name;
    ours = connection;
  }
  fn(connection);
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
