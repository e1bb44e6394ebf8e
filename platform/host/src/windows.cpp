// The window table, creation and destruction, geometry and window data.

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <utility>

#include "host/app.h"
#include "host/classes.h"
#include "host/controls.h"
#include "host/cursors.h"
#include "host/widget.h"
#include "host/window.h"
#include "layer/automation.h"
#include "layer/foreign_windows.h"
#include "layer/host.h"
#include "layer/paths.h"
#include "menus.h"
#include "paint.h"
#include "queue.h"
#include "win/system.h"
#include "window_automation.h"

namespace layer::host::detail {
namespace {

// Live windows by handle, plus the handles in creation order, which the map alone would not
// promise. Both are read and changed under TableLock(), and a handle in order must also be in
// windows. Handles start at 0x10010 and grow by 4, so they are not reused and cannot meet
// kDesktop's 0x10004.
struct Table {
  std::map<HWND, WindowPtr> windows;
  std::vector<HWND> order;
  ULONG_PTR next = 0x10010;
};

// Allocated once and not destroyed, so code that runs during static destruction at exit can still
// look windows up.
Table& Windows() {
  static auto* table = new Table;
  return *table;
}

// A stand-in handle for the desktop window: its rectangle is the screen.
const HWND kDesktop = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x10004));

// Each thread has its own focus. Removing a window clears this value just on the thread that
// removes it, so GetFocus checks the handle again.
thread_local HWND tFocus = nullptr;

// The widget that child widgets are parented to and that takes keyboard focus: the drawing client
// if there is one, else the control's own widget, else the frame. An unknown handle gives null.
QWidget* ClientWidgetOf(HWND hwnd) {
  auto window = Find(hwnd);
  if (!window) return nullptr;
  if (window->client) return window->client;
  if (window->control) return window->control->Widget();
  return window->frame;
}

// Copies the stored rectangle to the widget, with at least 1 pixel each way: a window made with
// size 0 x 0 keeps that in rect while its widget is 1 x 1.
void Place(const WindowPtr& window) {
  if (!window->frame) return;
  const RECT r = window->rect;
  window->frame->setGeometry(r.left, r.top, std::max(1, int(r.right - r.left)), std::max(1, int(r.bottom - r.top)));
}

// FindWindowA looks among this process's own top-level windows first.
HWND FindOwnTopLevel(const char* className, const char* title) {
  // A null class name or title matches anything, and the oldest matching window wins. Windows
  // already being destroyed are passed over, so a caller does not get a handle that is about to
  // vanish.
  for (const auto& window : AllWindows()) {
    if (window->parent != nullptr || window->destroying) continue;
    if (className && !EqualsNoCase(window->cls->name, className)) continue;
    if (title && !EqualsNoCase(window->text, title)) continue;
    return window->handle;
  }
  return nullptr;
}

// The top-level widget with its optional menu bar over the client.
void MakeTopLevelWidgets(const WindowPtr& window) {
  static std::once_flag finderRegistered;
  std::call_once(finderRegistered, [] { layer::sys::SetLocalWindowFinder(FindOwnTopLevel); });
  auto* frame = new FrameWidget(window->handle);
  Qt::WindowFlags flags = Qt::Window;
  // WS_CAPTION is made of two bits, so the whole mask is compared: a window with just WS_BORDER
  // has no caption and stays frameless.
  if ((window->style & WS_CAPTION) != WS_CAPTION) flags |= Qt::FramelessWindowHint;
  if (window->exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
  frame->setWindowFlags(flags);
  frame->setWindowTitle(FromAnsi(window->text));
  if (QIcon icon = IconOf(window->cls->icon); !icon.isNull()) frame->setWindowIcon(icon);
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* client = new HostWidget(window->handle, frame);
  layout->addWidget(client, 1);
  window->frame = frame;
  window->client = client;
}

// A control class makes its own widget and leaves client null; other classes get a HostWidget that
// serves as both frame and client. Code that uses client must therefore expect null for controls.
void MakeChildWidgets(const WindowPtr& window) {
  QWidget* parent = ClientWidgetOf(window->parent);
  if (window->cls->control != nullptr) {
    window->control = window->cls->control(*window, parent);
    window->frame = window->control->Widget();
  } else {
    auto* client = new HostWidget(window->handle, parent);
    window->frame = client;
    window->client = client;
  }
}

// Derives the client size from rect less the menu bar: a rectangle 300 high with a 20 high menu
// leaves 280. Negative results become 0. Takes TableLock() itself, so the caller must not hold it.
void ComputeClientSize(Window& window) {
  std::lock_guard guard(TableLock());
  window.clientWidth = std::max<int>(0, window.rect.right - window.rect.left);
  window.clientHeight = std::max<int>(0, window.rect.bottom - window.rect.top - window.menuHeight);
}

void SendDestroy(const WindowPtr& window) {
  // Set before the first message, so a DestroyWindow call made from a handler returns at once
  // instead of starting a second teardown.
  window->destroying = true;
  CallProc(window, WM_DESTROY, 0, 0);
  // The parent hears WM_DESTROY before its children and WM_NCDESTROY after them. The list is a
  // snapshot, and a handler may destroy a sibling meanwhile, hence the check of destroying.
  for (const auto& child : ChildrenOf(window->handle)) {
    if (!child->destroying) SendDestroy(child);
  }
  CallProc(window, WM_NCDESTROY, 0, 0);
}

void RemoveFromTable(HWND handle) {
  // Holds references to the removed windows, so the cleaning up below can work on them after the
  // lock is released.
  std::vector<WindowPtr> gone;
  {
    std::lock_guard guard(TableLock());
    auto& table = Windows();
    for (auto it = table.windows.begin(); it != table.windows.end();) {
      bool remove = it->first == handle;
      if (!remove) {
        // Descendants go with the window.
        for (HWND p = it->second->parent; p != nullptr;) {
          if (p == handle) {
            remove = true;
            break;
          }
          auto parent = table.windows.find(p);
          p = parent == table.windows.end() ? nullptr : parent->second->parent;
        }
      }
      if (remove) {
        gone.push_back(it->second);
        it = table.windows.erase(it);
      } else {
        ++it;
      }
    }
    // Pruned under the same lock as the map: AllWindows uses at(), which would throw for a handle
    // left here without an entry.
    std::erase_if(table.order, [&](HWND h) { return table.windows.count(h) == 0; });
  }
  for (const auto& window : gone) {
    ForgetWindow(window->handle);
    if (tFocus == window->handle) tFocus = nullptr;
    // DisplayOf copies this pointer under the same lock, perhaps on another thread. A copy it has
    // already handed out keeps the display alive after this reset.
    std::lock_guard guard(TableLock());
    window->display.reset();
  }
}

}  // namespace

// Guards the table and the windows' geometry and display pointer. It is not recursive: Find,
// AllWindows, ClientRect and ComputeClientSize take it themselves, and window procedures call back
// into them, so release it before calling any of these or sending a message.
std::mutex& TableLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

// The shared pointer keeps the Window object alive even if it leaves the table while the caller
// still works with it. Null and unknown handles give null.
WindowPtr Find(HWND handle) {
  if (handle == nullptr) return nullptr;
  std::lock_guard guard(TableLock());
  auto& table = Windows();
  auto it = table.windows.find(handle);
  return it == table.windows.end() ? nullptr : it->second;
}

// A snapshot in creation order. Callers loop over it without the lock, so handlers they trigger
// may create or destroy windows without upsetting the loop.
std::vector<WindowPtr> AllWindows() {
  std::lock_guard guard(TableLock());
  std::vector<WindowPtr> all;
  for (HWND h : Windows().order) all.push_back(Windows().windows.at(h));
  return all;
}

// Direct children in creation order. A null parent gives an empty list; without that test it would
// match the top-level windows, whose parent is null.
std::vector<WindowPtr> ChildrenOf(HWND parent) {
  std::vector<WindowPtr> children;
  for (auto& window : AllWindows())
    if (window->parent == parent && parent != nullptr) children.push_back(window);
  return children;
}

// The oldest top-level window that is not a dialog (#32770 is the system's dialog class).
// RequestEnd treats it as the main window.
HWND FirstTopLevel() {
  for (auto& window : AllWindows())
    if (window->parent == nullptr && !(window->style & WS_CHILD) && window->cls->name != "#32770")
      return window->handle;
  return nullptr;
}

void ReportThrow(const char* where, std::exception_ptr error) {
  // Kept as the message when the rethrown exception is not a std::exception, as the second catch
  // leaves it alone.
  std::string what = "an exception that is not a std::exception";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  std::fprintf(stderr, "savers: %s threw (%s); the program ends.\n", where, what.c_str());
  std::fflush(stderr);
  FatalQuit(1);
}

// Stops exceptions at the window procedure, because they must not travel on through the toolkit's
// event handling, which does not support that. A null procedure counts as answering 0.
LRESULT CallProcGuarded(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (proc == nullptr) return 0;
  try {
    return proc(hwnd, msg, wParam, lParam);
  } catch (...) {
    char where[96];
    std::snprintf(where, sizeof where, "the window procedure (message 0x%04X)", msg);
    ReportThrow(where, std::current_exception());
    return 0;
  }
}

LRESULT CallProc(const WindowPtr& window, UINT msg, WPARAM wParam, LPARAM lParam) {
  return CallProcGuarded(window->proc, window->handle, msg, wParam, lParam);
}

RECT ClientRect(const Window& window) {
  std::lock_guard guard(TableLock());
  return RECT{0, 0, window.clientWidth, window.clientHeight};
}

// Takes a new client size, rebuilds the display and tells the window. An unchanged size returns
// true with no message, which keeps repeated notices from causing repeated WM_SIZE. Otherwise the
// result is what MakeDisplay reported.
bool ClientResized(const WindowPtr& window, int width, int height) {
  {
    std::lock_guard guard(TableLock());
    if (window->clientWidth == width && window->clientHeight == height) return true;
    window->clientWidth = width;
    window->clientHeight = height;
    // Works rect back from the client size: at left 100, top 100 with a 20 high menu, a 640 x 480
    // client gives right 740 and bottom 600.
    window->rect.right = window->rect.left + width;
    window->rect.bottom = window->rect.top + height + window->menuHeight;
  }
  // The lock is free by now, since the WM_SIZE handler may well ask for the client rectangle. The
  // display comes first so that the handler already finds one of the new size.
  const bool followed = MakeDisplay(window);
  InvalidateRect(window->handle, nullptr, TRUE);
  SendMessageA(window->handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
  return followed;
}

// The outer rectangle stays as it is, so a taller menu bar takes its height from the client area.
// The inner block ends before ComputeClientSize because that locks again.
void SetMenuHeight(const WindowPtr& window, int height) {
  {
    std::lock_guard guard(TableLock());
    window->menuHeight = height;
  }
  ComputeClientSize(*window);
}

// Does nothing outside the X11 platform plugin (xcb), where winId() is an X window id. Asking for
// winId() also creates the native window if there is none yet.
void PublishIdentity(const Window& window) {
  if (!window.frame || QGuiApplication::platformName() != QLatin1String("xcb")) return;
  layer::sys::PublishWindowIdentity(static_cast<unsigned long>(window.frame->winId()), window.cls->name.c_str(),
                                    window.text.c_str());
}

}  // namespace layer::host::detail

namespace layer::host {

// Returns an owning copy taken under the lock, so a drawing thread can keep using the display
// while the window goes away.
std::shared_ptr<gfx::Display> DisplayOf(HWND window) {
  auto w = detail::Find(window);
  if (!w) return nullptr;
  std::lock_guard guard(detail::TableLock());
  return w->display;
}

// The variable is read on the first call; changing it later in the run has no effect.
bool Unpaced() {
  static const bool unpaced = automation::Var("SAVERS_UNPACED").value_or("") == "1";
  return unpaced;
}

// Whole milliseconds, rounded down: 60 Hz gives 16 and 144 Hz gives 6. The lower bound of 1
// matters above 1000 Hz, where the division gives 0.
int FrameIntervalMs() { return std::max(1, 1000 / detail::RefreshRate()); }

void WaitForNextFrame(HWND window) {
  constexpr int WaitLimitMs = 100;
  // Counted before the unpaced return, so the SAVERS_RUN_FRAMES limit also holds when frames are
  // not paced.
  CountFrame();
  if (Unpaced()) return;
  if (auto display = DisplayOf(window))
    gfx::WaitForNextPresent(*display, WaitLimitMs);
  else
    Sleep(16);
}

// Marks the window for good; a second call does nothing. The mark makes RequestEnd send a key
// press instead of WM_CLOSE. Just a top-level window is made to cover the screen, so a child used
// as a preview keeps its place.
void SetSaverWindow(HWND window) {
  auto w = detail::Find(window);
  if (!w || w->saver) return;
  w->saver = true;
  if (w->parent == nullptr) detail::CoverScreen(w);
}

}  // namespace layer::host

using namespace layer::host::detail;

// Registers the window in the table, builds its widgets and display, then sends WM_NCCREATE,
// WM_CREATE, WM_SIZE and WM_MOVE before showing it. Returns null if the class or a child's parent
// is unknown, if the procedure refuses, or if the window is destroyed on the way.
HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y, int nWidth,
                     int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
  // Classes are looked up by name here, so an atom passed in place of a string is refused.
  if (lpClassName == nullptr || IS_INTRESOURCE(lpClassName)) return nullptr;
  auto cls = FindClass(lpClassName);
  if (!cls) {
    SetLastError(1407);  // ERROR_CANNOT_FIND_WND_CLASS
    return nullptr;
  }
  const bool child = (dwStyle & WS_CHILD) != 0;
  if (child && !Find(hWndParent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  App();
  EnsureQueue();

  auto window = std::make_shared<Window>();
  window->thread = GetCurrentThreadId();
  window->cls = cls;
  window->proc = cls->proc;
  window->text = lpWindowName != nullptr ? lpWindowName : "";
  window->style = dwStyle;
  window->exStyle = dwExStyle;
  // An owner passed for a window without WS_CHILD is not stored: such a window has a null parent,
  // which is how the rest of the code recognises a top-level window.
  window->parent = child ? hWndParent : nullptr;
  window->instance = hInstance;
  // One slot for every started group of 4 extra bytes: 10 bytes give (10 + 3) / 4 = 3 slots,
  // reached with the indexes 0, 4 and 8.
  window->extra.assign(static_cast<size_t>((cls->windowExtra + 3) / 4), 0);
  // The hMenu argument has two meanings: the control id for a child, a menu for a top-level
  // window, which falls back to the menu named by its class.
  if (child)
    window->id = reinterpret_cast<UINT_PTR>(hMenu);
  else
    window->menu =
        hMenu != nullptr ? hMenu : (cls->menuName.empty() ? nullptr : LoadMenuA(hInstance, cls->menuName.c_str()));

  const QSize screen = ScreenSize();
  if (!child && (dwStyle & WS_POPUP) == 0) {
    // Overlapped windows: CW_USEDEFAULT picks a cascade position and three quarters of the screen.
    if (X == CW_USEDEFAULT) X = Y = 32;
    // A default width replaces the height as well, whatever was passed for it: on a 1920 x 1080
    // screen the window becomes 1440 x 810.
    if (nWidth == CW_USEDEFAULT) {
      nWidth = screen.width() * 3 / 4;
      nHeight = screen.height() * 3 / 4;
    }
  }
  // Reached with defaults still in place by child and popup windows, which get position 0, 0 and
  // an empty size.
  if (X == CW_USEDEFAULT) X = Y = 0;
  if (nWidth == CW_USEDEFAULT) nWidth = nHeight = 0;
  window->rect = RECT{X, Y, X + std::max(0, nWidth), Y + std::max(0, nHeight)};

  {
    // Registered before any widget or message exists, so calls the procedure makes with its new
    // handle during WM_NCCREATE already find the window.
    std::lock_guard guard(TableLock());
    auto& table = Windows();
    window->handle = reinterpret_cast<HWND>(table.next);
    table.next += 4;
    table.windows[window->handle] = window;
    table.order.push_back(window->handle);
  }

  if (child)
    MakeChildWidgets(window);
  else
    MakeTopLevelWidgets(window);
  if (!child && window->menu != nullptr) AttachMenuBar(window);
  ComputeClientSize(*window);
  Place(window);
  // Controls draw through their own widget and get no display, so DisplayOf gives null for them
  // unless one is made elsewhere.
  if (window->control == nullptr) MakeDisplay(window);

  // Position and size are the resolved ones, with CW_USEDEFAULT already replaced, while menu and
  // parent are passed on as the caller gave them.
  CREATESTRUCTA cs{lpParam,      hInstance,   hMenu,    hWndParent, nHeight, nWidth, Y, X, static_cast<LONG>(dwStyle),
                   lpWindowName, lpClassName, dwExStyle};
  const LPARAM create = reinterpret_cast<LPARAM>(&cs);
  // WM_CREATE is not sent if WM_NCCREATE answers FALSE. Either refusal goes through DestroyWindow,
  // so the procedure still gets its destroy messages.
  if (CallProc(window, WM_NCCREATE, 0, create) == FALSE || CallProc(window, WM_CREATE, 0, create) == -1) {
    DestroyWindow(window->handle);
    return nullptr;
  }
  const RECT client = ClientRect(*window);
  CallProc(window, WM_SIZE, SIZE_RESTORED,
           MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
  CallProc(window, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(window->rect.left), static_cast<WORD>(window->rect.top)));
  if (!Find(window->handle)) return nullptr;  // destroyed while being created
  if (dwStyle & WS_VISIBLE) {
    // Cleared so that ShowWindow sees a change from hidden to visible; with the bit still set it
    // would skip WM_SHOWWINDOW, everShown, the first repaint and the activation.
    window->style &= ~WS_VISIBLE;
    ShowWindow(window->handle, SW_SHOW);
  }
  NoteWindowCreated(window);
  return window->handle;
}

// Works just on the thread that created the window, and answers TRUE if destruction is already
// under way. The steps are ordered: capture, hide, send the messages, leave the table, then let go
// of the widgets, so handlers can still use the handle.
BOOL DestroyWindow(HWND hWnd) {
  auto window = Find(hWnd);
  if (!window || window->thread != GetCurrentThreadId()) return FALSE;
  if (window->destroying) return TRUE;
  const bool topLevel = window->parent == nullptr;
  if (topLevel) NoteWindowClosing(window);  // dump and capture while everything still exists
  if (window->frame) window->frame->hide();
  SendDestroy(window);
  RemoveFromTable(hWnd);
  // Deferred to the event loop, because this call may come from inside an event handler of the
  // very widget being deleted.
  if (window->frame && (topLevel || window->frame->parent() != nullptr)) window->frame->deleteLater();
  // Others may still hold the Window object, and the null pointers tell them that the widgets are
  // gone.
  window->frame = nullptr;
  window->client = nullptr;
  if (topLevel && window->menu != nullptr) DestroyMenu(window->menu);
  return TRUE;
}

BOOL IsWindow(HWND hWnd) {
  if (layer::sys::IsForeignHandle(hWnd)) return layer::sys::IsForeignWindow(hWnd);
  return Find(hWnd) ? TRUE : FALSE;
}

// Walks up the parents: a child with WS_VISIBLE inside a hidden parent is not visible. TRUE needs
// the walk to reach a top-level window, so an unknown handle or a missing parent gives FALSE.
BOOL IsWindowVisible(HWND hWnd) {
  for (auto window = Find(hWnd); window; window = Find(window->parent)) {
    if (!(window->style & WS_VISIBLE)) return FALSE;
    if (window->parent == nullptr) return TRUE;
  }
  return FALSE;
}

BOOL IsIconic(HWND hWnd) {
  auto window = Find(hWnd);
  return window && window->frame && window->frame->isMinimized() ? TRUE : FALSE;
}

// Calls the given procedure directly, with no table lookup, so a subclass can pass on messages to
// the procedure that SetWindowLongA returned to it.
LRESULT CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return CallProcGuarded(lpPrevWndFunc, hWnd, Msg, wParam, lParam);
}

namespace {

// A saver's own window: full screen on the primary screen, asked of the window system too (where
// windows cannot place themselves, as on Wayland); every other screen shows its picture.
void ShowFullScreen(const Window& window) {
  if (QScreen* primary = QGuiApplication::primaryScreen()) {
    // Called for its side effect: it creates the native window, without which windowHandle() can
    // be null and no screen could be set.
    window.frame->winId();
    if (window.frame->windowHandle() != nullptr) window.frame->windowHandle()->setScreen(primary);
    if (window.frame->pos() != primary->geometry().topLeft()) window.frame->move(primary->geometry().topLeft());
  }
  window.frame->showFullScreen();
  if (window.client) window.client->MirrorOnOtherScreens(true);
}

}  // namespace

// Returns whether the window was visible before, not whether the call worked. WM_SHOWWINDOW goes
// out just on a change of visibility, and before the style bit changes, so the handler still sees
// the old state.
BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  auto window = Find(hWnd);
  if (!window || window->ownerGone) return FALSE;
  const BOOL wasVisible = (window->style & WS_VISIBLE) ? TRUE : FALSE;
  if (nCmdShow == SW_HIDE) {
    if (!wasVisible) return FALSE;
    CallProc(window, WM_SHOWWINDOW, FALSE, 0);
    window->style &= ~WS_VISIBLE;
    if (window->frame) window->frame->hide();
    if (window->client) window->client->MirrorOnOtherScreens(false);
    return wasVisible;
  }
  if (!wasVisible) CallProc(window, WM_SHOWWINDOW, TRUE, 0);
  window->style |= WS_VISIBLE;
  if (window->frame) {
    if (nCmdShow == SW_SHOWMAXIMIZED)
      window->frame->showMaximized();
    else if (nCmdShow == SW_MINIMIZE || nCmdShow == SW_SHOWMINIMIZED || nCmdShow == SW_SHOWMINNOACTIVE)
      window->frame->showMinimized();
    else if (window->fullScreen && !Headless())
      ShowFullScreen(*window);
    else
      window->frame->show();
    if (window->parent == nullptr) PublishIdentity(*window);
  }
  if (!wasVisible) {
    // The capture on closing is skipped for windows that never got here.
    window->everShown = true;
    InvalidateRect(hWnd, nullptr, TRUE);
    if (window->parent == nullptr && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE) SetForegroundWindow(hWnd);
  }
  return wasVisible;
}

// For a child, X and Y are relative to the parent's client area. Negative sizes count as 0.
// WM_MOVE is sent even if the position is the same, WM_SIZE just when the client size changes.
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
  auto window = Find(hWnd);
  if (!window) return FALSE;
  {
    std::lock_guard guard(TableLock());
    window->rect = RECT{X, Y, X + std::max(0, nWidth), Y + std::max(0, nHeight)};
  }
  // Read before ComputeClientSize overwrites the stored client size; rect already holds the new
  // values here.
  const RECT before = ClientRect(*window);
  ComputeClientSize(*window);
  const RECT after = ClientRect(*window);
  Place(window);
  CallProc(window, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(X), static_cast<WORD>(Y)));
  if (before.right != after.right || before.bottom != after.bottom) {
    // Force ClientResized to see a change: it compares against the stored size.
    {
      std::lock_guard guard(TableLock());
      // Going from 640 x 480 to 800 x 600, ComputeClientSize has already stored 800 x 600. With
      // 640 x 480 put back, ClientResized does not return early but rebuilds the display and sends
      // WM_SIZE.
      window->clientWidth = before.right;
      window->clientHeight = before.bottom;
    }
    ClientResized(window, after.right, after.bottom);
  } else if (bRepaint) {
    InvalidateRect(hWnd, nullptr, TRUE);
  }
  return TRUE;
}

BOOL SetForegroundWindow(HWND hWnd) {
  auto window = Find(hWnd);
  if (!window || !window->frame) return FALSE;
  // For a child this is the top-level widget around it, since that is what can be raised and
  // activated.
  QWidget* top = window->frame->window();
  if (!Headless()) top->raise();  // the offscreen platform has no stacking order
  top->activateWindow();
  return TRUE;
}

HWND GetForegroundWindow() {
  for (auto& window : AllWindows())
    if (window->parent == nullptr && window->frame && window->frame->isActiveWindow()) return window->handle;
  return nullptr;
}

// A null or unknown handle leaves the focus where it is. The previous handle is returned in either
// case.
HWND SetFocus(HWND hWnd) {
  HWND previous = tFocus;
  auto window = Find(hWnd);
  if (!window) return previous;
  tFocus = hWnd;
  if (QWidget* widget = ClientWidgetOf(hWnd)) widget->setFocus();
  return previous;
}

HWND GetFocus() { return Find(tFocus) ? tFocus : nullptr; }

HWND GetParent(HWND hWnd) {
  auto window = Find(hWnd);
  return window ? window->parent : nullptr;
}

// Looks at direct children, not deeper ones; if two share an id, the one created first is
// returned.
HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
  for (auto& child : ChildrenOf(hDlg))
    if (child->id == static_cast<UINT_PTR>(nIDDlgItem)) return child->handle;
  return nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
  auto window = Find(hWnd);
  return window ? static_cast<int>(window->id) : 0;
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
  auto window = Find(hWnd);
  if (!window) return FALSE;
  const BOOL wasDisabled = (window->style & WS_DISABLED) ? TRUE : FALSE;
  if (bEnable)
    window->style &= ~WS_DISABLED;
  else
    window->style |= WS_DISABLED;
  if (window->frame) window->frame->setEnabled(bEnable != FALSE);
  // WM_ENABLE is sent just on a change: disabling an enabled window compares 0 with 1 and sends
  // it, disabling it again compares 1 with 1 and does not.
  if (wasDisabled != !bEnable) CallProc(window, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
  return wasDisabled;
}

// Looks at the window's own style, so a child of a disabled parent can still report TRUE.
BOOL IsWindowEnabled(HWND hWnd) {
  auto window = Find(hWnd);
  return window && !(window->style & WS_DISABLED) ? TRUE : FALSE;
}

// The text travels as a message, so a window procedure can handle or refuse it. Null is sent as an
// empty string.
BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString) {
  return SendMessageA(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString != nullptr ? lpString : "")) ? TRUE
                                                                                                          : FALSE;
}

int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
  if (lpString == nullptr || nMaxCount <= 0) return 0;
  // Leaves a valid empty string if the procedure does not answer WM_GETTEXT.
  lpString[0] = '\0';
  return static_cast<int>(
      SendMessageA(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

int GetWindowTextLengthA(HWND hWnd) { return static_cast<int>(SendMessageA(hWnd, WM_GETTEXTLENGTH, 0, 0)); }

HWND GetDesktopWindow() { return kDesktop; }

namespace {

// Screen position of a window's client origin.
POINT ClientOrigin(HWND hwnd) {
  POINT origin{0, 0};
  // Adds up positions to the top: a child at 10, 5 in a window at 100, 50 with a 20 high menu has
  // its origin at 110, 75. The lock is taken anew for each step because Find locks too and runs
  // between the steps.
  for (auto window = Find(hwnd); window; window = Find(window->parent)) {
    std::lock_guard guard(TableLock());
    origin.x += window->rect.left;
    origin.y += window->rect.top + window->menuHeight;
  }
  return origin;
}

}  // namespace

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
  if (lpRect == nullptr) return FALSE;
  if (hWnd == kDesktop) {
    const QSize screen = ScreenSize();
    *lpRect = RECT{0, 0, screen.width(), screen.height()};
    return TRUE;
  }
  auto window = Find(hWnd);
  if (!window) return FALSE;
  *lpRect = ClientRect(*window);
  return TRUE;
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
  if (lpRect == nullptr) return FALSE;
  if (hWnd == kDesktop) return GetClientRect(hWnd, lpRect);
  auto window = Find(hWnd);
  if (!window) return FALSE;
  // Worked out before the lock below is taken, since ClientOrigin locks as well. Top-level
  // rectangles are already in screen coordinates and get no offset.
  const POINT parent = window->parent != nullptr ? ClientOrigin(window->parent) : POINT{0, 0};
  std::lock_guard guard(TableLock());
  *lpRect = RECT{window->rect.left + parent.x, window->rect.top + parent.y, window->rect.right + parent.x,
                 window->rect.bottom + parent.y};
  return TRUE;
}

// Client and screen coordinates are the same for the desktop handle, so its point is left
// unchanged and the call succeeds.
BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
  if (lpPoint == nullptr || (hWnd != kDesktop && !Find(hWnd))) return FALSE;
  if (hWnd == kDesktop) return TRUE;
  const POINT origin = ClientOrigin(hWnd);
  lpPoint->x += origin.x;
  lpPoint->y += origin.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
  if (lpPoint == nullptr || (hWnd != kDesktop && !Find(hWnd))) return FALSE;
  if (hWnd == kDesktop) return TRUE;
  const POINT origin = ClientOrigin(hWnd);
  lpPoint->x -= origin.x;
  lpPoint->y -= origin.y;
  return TRUE;
}

// Returns the old value, or 0 on failure, which can also be a real old value. Style changes are
// just recorded here; the widget is neither shown, hidden nor enabled by them.
LONG_PTR SetWindowLongA(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  auto window = Find(hWnd);
  if (!window) return 0;
  LONG_PTR old = 0;
  switch (nIndex) {
    case GWL_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(window->proc);
      window->proc = reinterpret_cast<WNDPROC>(dwNewLong);
      break;
    case GWL_USERDATA: old = std::exchange(window->userData, dwNewLong); break;
    case GWL_ID: old = static_cast<LONG_PTR>(std::exchange(window->id, static_cast<UINT_PTR>(dwNewLong))); break;
    case GWL_STYLE: old = std::exchange(window->style, static_cast<DWORD>(dwNewLong)); break;
    case GWL_EXSTYLE: old = std::exchange(window->exStyle, static_cast<DWORD>(dwNewLong)); break;
    default:
      // Extra data is addressed by byte offset in steps of 4, so index 8 means slot 2. Other
      // indexes, GWL_HINSTANCE and GWL_HWNDPARENT among them, end in the error branch, though
      // GetWindowLongA can read those two.
      if (nIndex >= 0 && nIndex % 4 == 0 && static_cast<size_t>(nIndex / 4) < window->extra.size())
        old = std::exchange(window->extra[static_cast<size_t>(nIndex / 4)], dwNewLong);
      else
        SetLastError(1413);  // ERROR_INVALID_INDEX
  }
  return old;
}

// Mirrors SetWindowLongA with the same slot rule for extra data. GWL_HWNDPARENT gives null for a
// top-level window, as its owner is not recorded.
LONG_PTR GetWindowLongA(HWND hWnd, int nIndex) {
  auto window = Find(hWnd);
  if (!window) return 0;
  switch (nIndex) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(window->proc);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(window->instance);
    case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(window->parent);
    case GWL_USERDATA: return window->userData;
    case GWL_ID: return static_cast<LONG_PTR>(window->id);
    case GWL_STYLE: return static_cast<LONG_PTR>(window->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(window->exStyle);
    default:
      if (nIndex >= 0 && nIndex % 4 == 0 && static_cast<size_t>(nIndex / 4) < window->extra.size())
        return window->extra[static_cast<size_t>(nIndex / 4)];
      SetLastError(1413);
      return 0;
  }
}
