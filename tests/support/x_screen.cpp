/*
 * Reads the X server's window tree and screen pixels through one connection, and changes its
 * monitors, pointer and key input. A failed connection leaves the display null, and each method
 * then returns an empty result, false or nothing done. Errors of single requests are swallowed, so
 * a window that vanishes while it is read yields a partly filled node instead of ending the
 * process. FindByClass works on a tree already read and needs no server.
 */
#include "x_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

#include <string>

namespace {

// Windows come and go while the test looks: a failed request is an answer.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

Display* D(void* display) { return static_cast<Display*>(display); }

// Fills one node and calls itself for the children with one level less, so a depth of 3 gives the
// window and three levels below it. A window already gone comes back with its id alone, not
// viewable and without children.
XWindowNode Node(Display* display, Window window, int depth) {
  XWindowNode node;
  node.id = window;
  XWindowAttributes a{};
  if (XGetWindowAttributes(display, window, &a) == 0) return node;
  node.x = a.x;
  node.y = a.y;
  node.width = a.width;
  node.height = a.height;
  node.viewable = a.map_state == IsViewable;
  char* name = nullptr;
  if (XFetchName(display, window, &name) != 0 && name != nullptr) {
    node.name = name;
    XFree(name);
  }
  XClassHint hint{};
  if (XGetClassHint(display, window, &hint) != 0) {
    if (hint.res_class != nullptr) node.className = hint.res_class;
    // Xlib allocates both strings and the caller frees both, though only the class is kept.
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  if (depth <= 0) return node;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return node;
  // XQueryTree lists children from the bottom of the stack to the top, and that order is kept.
  for (unsigned i = 0; i < count; ++i) node.children.push_back(Node(display, children[i], depth - 1));
  if (children != nullptr) XFree(children);
  return node;
}

}  // namespace

XScreen::XScreen() {
  // Set before the connection is opened, and for the whole process: it also covers other
  // connections.
  XSetErrorHandler(IgnoreErrors);
  display_ = XOpenDisplay(nullptr);
}

XScreen::~XScreen() {
  if (display_ != nullptr) XCloseDisplay(D(display_));
}

XWindowNode XScreen::Tree(int depth) const {
  if (display_ == nullptr) return {};
  // With the server grabbed the tree is read as one moment: no window moves between its reads.
  XGrabServer(D(display_));
  XWindowNode tree = Node(D(display_), DefaultRootWindow(D(display_)), depth);
  XUngrabServer(D(display_));
  // The ungrab is only buffered until it is flushed; without this the other clients would stay
  // halted until the next request is sent.
  XFlush(D(display_));
  return tree;
}

std::vector<std::uint32_t> XScreen::Pixels(int x, int y, int width, int height) const {
  std::vector<std::uint32_t> result;
  // A negative size would turn into a huge unsigned one in the call below.
  if (display_ == nullptr || width <= 0 || height <= 0) return result;
  // An image of the root window includes the windows on it. A rectangle that reaches beyond the
  // screen makes the request fail, which gives the empty result.
  XImage* image = XGetImage(D(display_), DefaultRootWindow(D(display_)), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return result;
  result.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      // The test servers run 24-bit true colour: a pixel is 0xRRGGBB.
      result.push_back(static_cast<std::uint32_t>(XGetPixel(image, column, row)) & 0xffffff);
    }
  XDestroyImage(image);
  return result;
}

// A node is tested before its children. The pointer leads into the given tree, so that tree must
// outlive it.
const XWindowNode* FindByClass(const XWindowNode& tree, const std::string& className) {
  if (tree.className == className) return &tree;
  for (const auto& child : tree.children)
    if (const XWindowNode* found = FindByClass(child, className)) return found;
  return nullptr;
}

bool XScreen::SetMonitors(const std::vector<XRect>& monitors) const {
  if (display_ == nullptr || monitors.empty()) return false;
  Display* display = D(display_);
  const Window root = DefaultRootWindow(display);
  XRRScreenResources* resources = XRRGetScreenResources(display, root);
  if (resources == nullptr || resources->noutput < 1) {
    if (resources != nullptr) XRRFreeScreenResources(resources);
    return false;
  }
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    // The first monitor gets room for one output and the others for none, matching the single
    // outputs entry filled below.
    XRRMonitorInfo* monitor = XRRAllocateMonitor(display, i == 0 ? 1 : 0);
    const std::string name = "TEST-" + std::to_string(i + 1);
    monitor->name = XInternAtom(display, name.c_str(), False);
    monitor->primary = i == 0;
    monitor->automatic = False;
    monitor->x = monitors[i].x;
    monitor->y = monitors[i].y;
    monitor->width = monitors[i].width;
    monitor->height = monitors[i].height;
    // About 96 dots an inch.
    monitor->mwidth = monitors[i].width * 254 / 960;
    // Whole millimetres, 25.4 for 96 pixels: a height of 1080 gives 285.75, cut to 285.
    monitor->mheight = monitors[i].height * 254 / 960;
    if (i == 0) monitor->outputs[0] = resources->outputs[0];
    XRRSetMonitor(display, root, monitor);
    XRRFreeMonitors(monitor);
  }
  XRRFreeScreenResources(resources);
  int count = 0;
  // XRRSetMonitor returns no result and its errors are swallowed, so the server's own count is
  // what tells success. False includes monitors that are not active.
  XRRMonitorInfo* now = XRRGetMonitors(display, root, False, &count);
  if (now != nullptr) XRRFreeMonitors(now);
  return count == static_cast<int>(monitors.size());
}

void XScreen::MovePointer(int x, int y) const {
  if (display_ == nullptr) return;
  XWarpPointer(D(display_), 0, DefaultRootWindow(D(display_)), 0, 0, 0, 0, x, y);
  XFlush(D(display_));
}

void XScreen::PressSpace(unsigned long window) const {
  if (display_ == nullptr) return;
  Display* display = D(display_);
  XKeyEvent key{};
  key.display = display;
  key.window = window;
  key.root = DefaultRootWindow(display);
  key.same_screen = True;
  // The keycode depends on the server's keyboard map, so it is looked up instead of being fixed.
  key.keycode = XKeysymToKeycode(display, XK_space);
  key.time = CurrentTime;
  key.type = KeyPress;
  // The event goes straight to the window, wherever the focus is. True lets it pass up to an
  // ancestor when no client listens for keys on the window itself.
  XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&key));
  key.type = KeyRelease;
  XSendEvent(display, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&key));
  XFlush(display);
}
