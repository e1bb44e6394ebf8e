/*
 * Keeps one connection to the X server and one coloured window on it, and lets a test look at and
 * act on that window while another program draws in it. Create comes first; the other methods work
 * on the two handles it stores, and the queries ask the server afresh at each call instead of
 * remembering an answer. Failed requests pass silently, so the queries report them through return
 * values, and the actions not at all. Destroy forgets the window but leaves the connection open
 * for the destructor to close.
 */
#include "x_parent_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace {

// A window of another client may go at any moment: a failed request is an answer, not the end of
// the test program (Xlib's default handler exits).
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// The header holds the display as void* so that it needs no Xlib type; the cast back is made here
// alone.
Display* D(void* display) { return static_cast<Display*>(display); }

}  // namespace

XParentWindow::~XParentWindow() {
  if (display_ == nullptr) return;
  Destroy();
  XCloseDisplay(D(display_));
}

bool XParentWindow::Create(int width, int height, std::uint32_t rgb) {
  // The handler belongs to the whole process, not to one connection, so it is set before any
  // request that could fail.
  XSetErrorHandler(IgnoreErrors);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  // Stored before the steps that can still fail, so the destructor closes the connection even when
  // Create returns false.
  display_ = display;
  const int screen = DefaultScreen(display);
  XColor colour{};
  // Xlib takes 16 bits a channel; times 257 repeats the byte, so 0x80 becomes 0x8080 and 0xff the
  // full 0xffff.
  colour.red = static_cast<unsigned short>(((rgb >> 16) & 0xff) * 257);
  colour.green = static_cast<unsigned short>(((rgb >> 8) & 0xff) * 257);
  colour.blue = static_cast<unsigned short>((rgb & 0xff) * 257);
  if (!XAllocColor(display, DefaultColormap(display, screen), &colour)) return false;
  window_ = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), 0, 0, colour.pixel);
  // Events are asked for before the window is mapped; selected later, the MapNotify awaited below
  // could be missed.
  XSelectInput(display, window_, ExposureMask | StructureNotifyMask);
  XMapWindow(display, window_);
  XFlush(display);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < end) {
    XEvent event;
    // This check does not block, so the five-second limit holds even when no event comes.
    if (XCheckTypedWindowEvent(display, window_, MapNotify, &event)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

bool XParentWindow::Exists() const {
  XWindowAttributes attributes{};
  return display_ != nullptr && window_ != 0 && XGetWindowAttributes(D(display_), window_, &attributes) != 0;
}

std::vector<unsigned long> XParentWindow::Children() const {
  std::vector<unsigned long> result;
  if (display_ == nullptr || window_ == 0) return result;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  // A window without children gives a null list and a count of 0, which leaves the result empty.
  if (XQueryTree(D(display_), window_, &root, &parent, &children, &count) == 0) return result;
  result.assign(children, children + count);
  if (children != nullptr) XFree(children);
  return result;
}

std::optional<WindowBox> XParentWindow::Geometry(unsigned long window) const {
  XWindowAttributes a{};
  if (display_ == nullptr || XGetWindowAttributes(D(display_), window, &a) == 0) return std::nullopt;
  return WindowBox{a.x, a.y, a.width, a.height};
}

bool XParentWindow::Viewable(unsigned long window) const {
  XWindowAttributes a{};
  // A mapped window below an unmapped ancestor has the state IsUnviewable, so it does not count.
  return display_ != nullptr && XGetWindowAttributes(D(display_), window, &a) != 0 && a.map_state == IsViewable;
}

std::vector<std::uint32_t> XParentWindow::Pixels() const {
  std::vector<std::uint32_t> result;
  // The size is read anew, since the window may have been resized. If it is hidden or partly off
  // the screen, XGetImage fails and the result stays empty.
  const auto size = Geometry(window_);
  if (!size) return result;
  XImage* image = XGetImage(D(display_), window_, 0, 0, static_cast<unsigned>(size->width),
                            static_cast<unsigned>(size->height), AllPlanes, ZPixmap);
  if (image == nullptr) return result;
  result.reserve(static_cast<size_t>(size->width) * static_cast<size_t>(size->height));
  for (int y = 0; y < size->height; ++y)
    for (int x = 0; x < size->width; ++x) {
      // The default visual of the test server is 24-bit true colour: the pixel is 0xRRGGBB.
      result.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xffffff);
    }
  XDestroyImage(image);
  return result;
}

void XParentWindow::MovePointer(int x, int y) {
  if (display_ == nullptr || window_ == 0) return;
  XWarpPointer(D(display_), 0, window_, 0, 0, 0, 0, x, y);
  // Waits until the server has handled the move, so what is checked next comes after it.
  XSync(D(display_), False);
}

void XParentWindow::TakeFocus() {
  if (display_ == nullptr || window_ == 0) return;
  // The server refuses focus to a window that is not viewable, and the error is swallowed;
  // HasFocus tells whether it worked.
  XSetInputFocus(D(display_), window_, RevertToParent, CurrentTime);
  XSync(D(display_), False);
}

void XParentWindow::FocusChild(unsigned long child) {
  if (display_ == nullptr || child == 0) return;
  XSetInputFocus(D(display_), child, RevertToParent, CurrentTime);
  XSync(D(display_), False);
}

bool XParentWindow::HasFocus() const {
  if (display_ == nullptr || window_ == 0) return false;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(D(display_), &focus, &revert);
  // Only the window itself counts: after a successful FocusChild this is false.
  return focus == window_;
}

void XParentWindow::Resize(int width, int height) {
  if (display_ == nullptr || window_ == 0) return;
  XResizeWindow(D(display_), window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XFlush(D(display_));
}

void XParentWindow::Destroy() {
  if (display_ == nullptr || window_ == 0) return;
  // The server destroys the child windows too, including those another client made in it.
  XDestroyWindow(D(display_), window_);
  XSync(D(display_), False);
  window_ = 0;
}
