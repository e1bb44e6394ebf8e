#include "foreign_parent.h"

#include <QGuiApplication>
#include <QSocketNotifier>

// Xlib last: its macros (None, Bool, Status) would clash with the toolkit's headers.
#include <X11/Xlib.h>

namespace layer::host::detail {
namespace {

Display* D(void* display) { return static_cast<Display*>(display); }

// A foreign window may be gone by the time we ask: the failed request is the answer.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

std::unique_ptr<ForeignParent> ForeignParent::Watch(std::uint64_t id) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return nullptr;
  const auto window = static_cast<::Window>(id);
  // Listen first and then read the size, so that no change falls between the two.
  auto* const previous = XSetErrorHandler(IgnoreErrors);
  XSelectInput(display, window, StructureNotifyMask);
  XWindowAttributes attributes{};
  const bool exists = XGetWindowAttributes(display, window, &attributes) != 0;
  XSync(display, False);
  XSetErrorHandler(previous);
  if (!exists) {
    XCloseDisplay(display);
    return nullptr;
  }
  return std::unique_ptr<ForeignParent>(new ForeignParent(display, window, {attributes.width, attributes.height}));
}

ForeignParent::ForeignParent(void* display, unsigned long window, QSize size)
    : display_(display), window_(window), size_(size) {
  notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(D(display_)), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { ReadEvents(); });
  // Events that came in during the first round trips already sit in Xlib's queue, where the
  // socket will not announce them: read them once the event loop runs (the handlers are set
  // by then).
  QMetaObject::invokeMethod(
      notifier_.get(), [this] { ReadEvents(); }, Qt::QueuedConnection);
}

ForeignParent::~ForeignParent() {
  notifier_.reset();
  XCloseDisplay(D(display_));
}

void ForeignParent::ReadEvents() {
  // Only the last size of a burst of changes matters; the end is reported once.
  QSize size = size_;
  bool gone = false;
  while (XPending(D(display_)) > 0) {
    XEvent event;
    XNextEvent(D(display_), &event);
    if (event.type == ConfigureNotify && event.xconfigure.window == window_)
      size = QSize(event.xconfigure.width, event.xconfigure.height);
    else if (event.type == DestroyNotify && event.xdestroywindow.window == window_)
      gone = true;
  }
  if (gone_) return;
  if (gone) {
    gone_ = true;
    if (onGone_) onGone_();
    return;
  }
  if (size != size_) {
    size_ = size;
    if (onResize_) onResize_(size);
  }
}

}  // namespace layer::host::detail
