#pragma once
// The window table. A window belongs to the thread that made it; other threads may only look
// up its display and geometry (GetDC, GetClientRect), which the table's lock guards.

#include <QPointer>
#include <QWidget>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "layer/display.h"
#include "win/user.h"

namespace layer::host::detail {

class Control;
class HostWidget;
struct WindowClass;

struct Window {
  HWND handle = nullptr;
  DWORD thread = 0;
  std::shared_ptr<const WindowClass> cls;
  WNDPROC proc = nullptr;
  std::string text;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;
  UINT_PTR id = 0;  // child id (the hMenu argument of a child)
  HMENU menu = nullptr;
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  std::vector<LONG_PTR> extra;  // cbWndExtra bytes, by 4-byte index
  bool saver = false;
  bool destroying = false;
  bool everShown = false;
  bool modal = false;       // a modal dialog or sheet runs its loop on it (set by the dialog library)
  bool ownerGone = false;   // a saver whose owner's window went before it was put in it: never shown
  bool fullScreen = false;  // a saver's own window over the screen: shown full screen, above panels

  // Geometry, guarded by the table lock: the window rectangle in its parent's client
  // coordinates (screen for top-level windows) and the client size.
  RECT rect{};
  int clientWidth = 0;
  int clientHeight = 0;
  int menuHeight = 0;

  // Update region (a bounding rectangle), owner thread only.
  RECT update{};
  bool updateErase = false;

  std::shared_ptr<gfx::Display> display;  // guarded by the table lock

  // The toolkit side, owner (GUI) thread only. `frame` is the top-level widget (or the child
  // widget), `client` the widget that shows the display and receives input.
  QPointer<QWidget> frame;
  QPointer<HostWidget> client;
  std::unique_ptr<Control> control;
};

using WindowPtr = std::shared_ptr<Window>;

std::mutex& TableLock();
// The window, or null for an unknown or destroyed handle.
WindowPtr Find(HWND handle);
// All live windows, in creation order.
std::vector<WindowPtr> AllWindows();
std::vector<WindowPtr> ChildrenOf(HWND parent);
HWND FirstTopLevel();

// Calls the window's procedure, with the guard that turns an exception into an orderly end.
LRESULT CallProc(const WindowPtr& window, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallProcGuarded(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Writes what a program callback threw to stderr and ends the thread's message loop with a
// nonzero code.
void ReportThrow(const char* where, std::exception_ptr error);

// The first window of this thread with something to paint (matching the filter), or null.
HWND WindowToPaint(HWND filter);
// Client rectangle as RECT.
RECT ClientRect(const Window& window);

// The client size changed (toolkit resize or MoveWindow): new display, WM_SIZE. False when the
// display could not follow yet (a drawing thread held it): MakeDisplay again later.
bool ClientResized(const WindowPtr& window, int width, int height);

// Shows a visible top-level window's class and title where other programs on the X11 display
// look for them (FindWindowA of another process).
void PublishIdentity(const Window& window);

// The menu bar of a top-level window takes this much of its height.
void SetMenuHeight(const WindowPtr& window, int height);

}  // namespace layer::host::detail
