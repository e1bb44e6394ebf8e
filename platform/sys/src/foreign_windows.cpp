/*
 * Finds, checks, closes and labels windows over X11 for the Windows-style calls. FindWindowA asks
 * the registered local finder first and then FindForeignWindow, which walks the top-level clients
 * from the top of the stack and turns the first match into a handle. PostToForeignWindow takes
 * such a handle back and passes a close request on to the window manager or the window. Since a
 * window can vanish at any moment, X errors are cleared before a group of requests and collected
 * after it. The mutex covers the local finder alone.
 */
#include "layer/foreign_windows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "layer/paths.h"
#include "win/findwindow.h"
#include "win/system.h"
#include "x11_connection.h"

namespace layer::sys {
namespace {

constexpr UINT kWmClose = 0x0010;  // the host's win/user.h names it WM_CLOSE
constexpr int kClientSearchDepth = 3;

std::mutex finderMutex;
LocalWindowFinder localFinder;

// Each Latin-1 byte is its own code point, so two UTF-8 bytes are enough: 0xE9 becomes 0xC3 0xA9.
// The loop variable is unsigned so that high bytes do not turn negative and pass the test.
std::string Latin1ToUtf8(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// False makes the server create a missing atom, so the name need not be in use yet.
Atom Intern(Display* d, const char* name) { return XInternAtom(d, name, False); }

// The raw bytes of a property of 8-bit format, or nullopt when it is not set.
std::optional<std::string> TextProperty(Display* d, Window w, Atom property, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so up to 4096 bytes are read and a longer text is cut. A
  // property of another type yields an empty string rather than nullopt.
  if (XGetWindowProperty(d, w, property, 0, 1024, False, type, &actualType, &format, &count, &after, &data) !=
          Success ||
      actualType == None) {
    if (data) XFree(data);
    return std::nullopt;
  }
  std::string out;
  if (format == 8 && data) out.assign(reinterpret_cast<const char*>(data), count);
  if (data) XFree(data);
  return out;
}

// The atoms of a 32-bit property (a list of atoms or windows).
std::vector<unsigned long> LongsProperty(Display* d, Window w, Atom property, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> out;
  if (XGetWindowProperty(d, w, property, 0, 4096, False, type, &actualType, &format, &count, &after, &data) ==
          Success &&
      actualType != None && format == 32 && data) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);  // Xlib hands out longs
    out.assign(values, values + count);
  }
  if (data) XFree(data);
  return out;
}

bool HasProperty(Display* d, Window w, Atom property) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // A length of 0 fetches no value; the returned type alone tells whether the property is set.
  const bool found = XGetWindowProperty(d, w, property, 0, 0, False, AnyPropertyType, &actualType, &format, &count,
                                        &after, &data) == Success &&
                     actualType != None;
  if (data) XFree(data);
  return found;
}

std::vector<Window> Children(Display* d, Window w) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> out;
  if (XQueryTree(d, w, &root, &parent, &children, &count) && children) out.assign(children, children + count);
  if (children) XFree(children);
  return out;
}

// The client window inside a frame of a reparenting window manager: the first descendant with
// WM_STATE. Without a window manager the top-level window is the client itself.
Window ClientOf(Display* d, Window w, Atom wmState, int depth) {
  // Checked before descending, so an unframed client is returned itself. From a top-level window
  // the search goes three levels down, depth first.
  if (HasProperty(d, w, wmState)) return w;
  if (depth == 0) return 0;
  for (Window child : Children(d, w))
    if (Window client = ClientOf(d, child, wmState, depth - 1)) return client;
  return 0;
}

// Top-level client windows, top-most first.
std::vector<Window> TopLevelClients(Display* d) {
  const Atom wmState = Intern(d, "WM_STATE");
  std::vector<Window> out;
  std::vector<Window> tops = Children(d, DefaultRootWindow(d));
  // XQueryTree lists children from bottom to top.
  std::reverse(tops.begin(), tops.end());
  for (Window top : tops) {
    const Window client = ClientOf(d, top, wmState, kClientSearchDepth);
    out.push_back(client ? client : top);
  }
  return out;
}

std::string Title(Display* d, Window w) {
  // The UTF-8 name comes first, as a Latin-1 WM_NAME cannot hold every character. An empty
  // _NET_WM_NAME still counts as the title.
  if (auto utf8 = TextProperty(d, w, Intern(d, "_NET_WM_NAME"), Intern(d, "UTF8_STRING"))) return *utf8;
  if (auto latin1 = TextProperty(d, w, XA_WM_NAME, XA_STRING)) return Latin1ToUtf8(*latin1);
  return {};
}

bool ClassMatches(Display* d, Window w, std::string_view wanted) {
  XClassHint hint{};
  if (!XGetClassHint(d, w, &hint)) return false;
  // Either half of WM_CLASS may match, ignoring case. Xlib allocates both strings, so they are
  // freed after the comparison.
  const bool match = (hint.res_class && EqualsNoCase(hint.res_class, wanted)) ||
                     (hint.res_name && EqualsNoCase(hint.res_name, wanted));
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return match;
}

// An integer atom passed as a class name (MAKEINTATOM) names no foreign class.
bool IsAtom(const char* className) { return reinterpret_cast<ULONG_PTR>(className) < 0x10000; }

bool WindowExists(Display* d, Window w) {
  XWindowAttributes attributes;
  // A stale id raises an X error, so old errors are dropped first, lest one be blamed on this
  // window. Callers lose errors they have not yet collected.
  x11::ClearErrors(d);
  const bool ok = XGetWindowAttributes(d, w, &attributes) != 0;
  return !x11::HadError(d) && ok;
}

// True when a running window manager announces support for the atom.
bool WindowManagerSupports(Display* d, Atom feature) {
  const Window root = DefaultRootWindow(d);
  const auto check = LongsProperty(d, root, Intern(d, "_NET_SUPPORTING_WM_CHECK"), XA_WINDOW);
  // The root property can outlast the manager that set it, so the window it names must still
  // exist.
  if (check.empty() || !WindowExists(d, check[0])) return false;
  const auto supported = LongsProperty(d, root, Intern(d, "_NET_SUPPORTED"), XA_ATOM);
  return std::find(supported.begin(), supported.end(), feature) != supported.end();
}

// Prefers the window manager's _NET_CLOSE_WINDOW, sent to the root window; failing that, sends
// WM_DELETE_WINDOW to the window itself if it lists that protocol. False means that neither way is
// open and nothing was sent.
bool SendClose(Display* d, Window w) {
  const Atom netClose = Intern(d, "_NET_CLOSE_WINDOW");
  const Atom protocols = Intern(d, "WM_PROTOCOLS");
  const Atom deleteWindow = Intern(d, "WM_DELETE_WINDOW");
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = w;
  event.xclient.format = 32;
  if (HasProperty(d, w, Intern(d, "WM_STATE")) && WindowManagerSupports(d, netClose)) {
    event.xclient.message_type = netClose;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2;  // source: a pager or other tool acting for the user
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    return true;
  }
  const auto supported = LongsProperty(d, w, protocols, XA_ATOM);
  if (std::find(supported.begin(), supported.end(), deleteWindow) == supported.end()) return false;
  event.xclient.message_type = protocols;
  event.xclient.data.l[0] = static_cast<long>(deleteWindow);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &event);
  return true;
}

}  // namespace

HWND FindForeignWindow(const char* className, const char* title) {
  if (className && IsAtom(className)) return nullptr;
  // Converted once to UTF-8, the form Title returns. A null title stays nullopt and matches any
  // window.
  const std::optional<std::string> wantedTitle = title ? std::optional(Latin1ToUtf8(title)) : std::nullopt;
  HWND found = nullptr;
  x11::WithDisplay([&](Display* d) {
    x11::ClearErrors(d);
    for (Window w : TopLevelClients(d)) {
      if (className && !ClassMatches(d, w, className)) continue;
      if (wantedTitle && !EqualsNoCase(Title(d, w), *wantedTitle)) continue;
      found = ForeignHandle(w);
      break;
    }
    // Collects errors from windows that closed during the search, so that they do not linger.
    x11::HadError(d);
  });
  return found;
}

BOOL IsForeignWindow(HWND hwnd) {
  if (!IsForeignHandle(hwnd)) return FALSE;
  bool exists = false;
  x11::WithDisplay([&](Display* d) { exists = WindowExists(d, X11WindowOf(hwnd)); });
  return exists ? TRUE : FALSE;
}

BOOL PostToForeignWindow(HWND hwnd, UINT msg, WPARAM, LPARAM) {
  if (!IsForeignHandle(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Stands if the callback does not run, for want of a display, or finds the window gone. The
  // existence check comes before the message check, so a dead window is reported as an invalid
  // handle whatever the message.
  DWORD error = ERROR_INVALID_WINDOW_HANDLE;
  x11::WithDisplay([&](Display* d) {
    const Window w = X11WindowOf(hwnd);
    if (!WindowExists(d, w)) return;
    if (msg != kWmClose) {
      error = ERROR_NOT_SUPPORTED;
      return;
    }
    x11::ClearErrors(d);
    const bool sent = SendClose(d, w);
    error = x11::HadError(d) ? ERROR_INVALID_WINDOW_HANDLE : sent ? NO_ERROR : ERROR_NOT_SUPPORTED;
  });
  if (error != NO_ERROR) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

void PublishWindowIdentity(unsigned long x11WindowId, const char* className, const char* title) {
  x11::WithDisplay([&](Display* d) {
    x11::ClearErrors(d);
    if (className) {
      XClassHint old{};
      const bool hadHint = XGetClassHint(d, x11WindowId, &old) != 0;
      // An instance name already set is kept and just the class part replaced; className fills in
      // when there is none. The copies are made before Xlib's strings are freed below.
      std::string resName = hadHint && old.res_name && *old.res_name ? old.res_name : className;
      std::string resClass = className;
      if (old.res_name) XFree(old.res_name);
      if (old.res_class) XFree(old.res_class);
      XClassHint hint{resName.data(), resClass.data()};
      XSetClassHint(d, x11WindowId, &hint);
    }
    if (title) {
      XStoreName(d, x11WindowId, title);  // STRING is Latin-1, as the programs' texts are
      const std::string utf8 = Latin1ToUtf8(title);
      // Title reads this property before WM_NAME, so both are set together.
      XChangeProperty(d, x11WindowId, Intern(d, "_NET_WM_NAME"), Intern(d, "UTF8_STRING"), 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
    }
    x11::HadError(d);  // syncs, so other processes see the names at once
  });
}

void SetLocalWindowFinder(LocalWindowFinder finder) {
  std::lock_guard lock(finderMutex);
  localFinder = std::move(finder);
}

}  // namespace layer::sys

HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) {
  // The finder is copied out so that it runs without the lock, and may itself call FindWindowA or
  // SetLocalWindowFinder without deadlock.
  layer::sys::LocalWindowFinder finder;
  {
    std::lock_guard lock(layer::sys::finderMutex);
    finder = layer::sys::localFinder;
  }
  if (finder)
    if (HWND own = finder(lpClassName, lpWindowName)) return own;
  HWND found = layer::sys::FindForeignWindow(lpClassName, lpWindowName);
  if (!found) SetLastError(ERROR_FILE_NOT_FOUND);
  return found;
}
