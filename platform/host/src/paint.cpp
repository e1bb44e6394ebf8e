// Update regions, WM_PAINT and WM_ERASEBKGND, device contexts, and DefWindowProcA.

#include "paint.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include "core/strings.h"
#include "host/app.h"
#include "host/classes.h"
#include "host/cursors.h"
#include "host/widget.h"
#include "layer/display_modes.h"
#include "layer/host.h"
#include "layer/threads.h"
#include "queue.h"

namespace layer::host::detail {
namespace {

// Keeps one update rectangle per window and turns it into painting. InvalidateRect grows the
// rectangle and wakes the owning thread, whose message queue asks WindowToPaint for a window and
// makes a WM_PAINT on the spot; BeginPaint then takes the rectangle over and empties it, so the
// message stops coming. Device contexts from GetDC draw on the window's display, which MakeDisplay
// creates or resizes, or on the screen for a null window. DefWindowProcA supplies the default
// answers to messages.
std::atomic<gfx::DisplayKind> gKind = gfx::DisplayKind::TrueColor;

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Gives the smallest rectangle around both, which can take in area that neither had: {0,0,10,10}
// and {20,20,30,30} give {0,0,30,30}. An empty side is dropped first, since its zero corner would
// stretch the result to the origin.
RECT Union(const RECT& a, const RECT& b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  return Empty(r) ? RECT{0, 0, 0, 0} : r;
}

// Puts part of the desktop picture at the display's origin: `left, top` is the display's
// position on the screen. The picture goes in whole, as one top-down 32-bit DIB: a true-colour
// display takes it as it is, a palette display the nearest of its colours.
void ShowDesktop(const std::shared_ptr<gfx::Display>& display, int left, int top) {
  const Picture& desktop = DesktopPicture();
  // Only what the picture still has past the offset is copied: with a picture 800 wide, a left of
  // 700 and a display 200 wide, w is 100.
  const int w = std::min(gfx::DisplayWidth(*display), desktop.width - left);
  const int h = std::min(gfx::DisplayHeight(*display), desktop.height - top);
  if (w <= 0 || h <= 0 || left < 0 || top < 0) return;
  const BITMAPINFO info = DibHeaderOf(desktop);
  HDC dc = gfx::CreateDisplayDC(display);
  SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(w), static_cast<DWORD>(h), left, top, 0,
                    static_cast<UINT>(desktop.height), desktop.pixels.data(), &info, DIB_RGB_COLORS);
  gfx::ReleaseDisplayDC(dc);
}

// The screen under the windows, made when a program first draws on it with no saver window
// covering it (`make`); until then it is the desktop picture alone, and no display of a whole
// screen's size is kept for it. A saver window that covers the screen takes over what was drawn
// on it (`forget`): when the window goes, the desktop shows its picture again, as it repaints
// itself on Windows.
std::shared_ptr<gfx::Display> DesktopDisplay(bool make, bool forget = false) {
  static std::mutex lock;
  static std::shared_ptr<gfx::Display> display;
  std::lock_guard guard(lock);
  if (forget) return std::exchange(display, nullptr);
  if (!display && make) {
    const Picture& desktop = DesktopPicture();
    display = gfx::CreateDisplay(desktop.width, desktop.height, gfx::DisplayKind::TrueColor);
    ShowDesktop(display, 0, 0);
  }
  return display;
}

// The saver window covering the screen, while there is one: a screen DC asks at every call, so
// the covering window found last is kept (under the table's lock) and the windows are looked
// through again only when it has gone.
std::shared_ptr<gfx::Display> CoveringDisplay() {
  static std::weak_ptr<Window> cover;
  const auto covering = [](const Window& w) { return w.saver && !w.destroying && w.parent == nullptr; };
  {
    std::lock_guard guard(TableLock());
    if (const auto w = cover.lock(); w && covering(*w) && w->display) return w->display;
  }
  for (const auto& window : AllWindows()) {
    if (!covering(*window)) continue;
    std::lock_guard guard(TableLock());
    if (window->display) {
      cover = window;
      return window->display;
    }
  }
  return nullptr;
}

// The screen as programs draw on it with GetDC(NULL): the saver window covering it while there
// is one, else the desktop.
std::shared_ptr<gfx::Display> ScreenDisplay() {
  if (auto cover = CoveringDisplay()) return cover;
  return DesktopDisplay(true);
}

void EraseWithClassBrush(HWND hwnd, HDC dc, HBRUSH brush) {
  RECT client{};
  GetClientRect(hwnd, &client);
  // Values 1 to 31 are colour numbers in place of handles: 6 stands for GetSysColor(5). Only the
  // brush made here is deleted; a real one still belongs to the class.
  const auto value = reinterpret_cast<ULONG_PTR>(brush);
  if (value > 0 && value <= 31) {
    // A system colour index plus one, as classes name their background.
    HBRUSH solid = CreateSolidBrush(GetSysColor(static_cast<int>(value) - 1));
    FillRect(dc, &client, solid);
    DeleteObject(solid);
  } else {
    FillRect(dc, &client, brush);
  }
}

}  // namespace

bool MakeDisplay(const WindowPtr& window) {
  const RECT client = ClientRect(*window);
  std::shared_ptr<gfx::Display> current;
  {
    std::lock_guard guard(TableLock());
    current = window->display;
  }
  // A resize keeps the display: DCs taken before (a saver's DC held all run) stay valid.
  if (current && client.right > 0 && client.bottom > 0 && gfx::KindOf(*current) == gKind.load()) {
    return gfx::ResizeDisplay(*current, client.right, client.bottom);
  }
  std::shared_ptr<gfx::Display> display;
  if (client.right > 0 && client.bottom > 0) {
    display = gfx::CreateDisplay(client.right, client.bottom, gKind.load());
    POINT origin{0, 0};
    ClientToScreen(window->handle, &origin);
    ShowDesktop(display, origin.x, origin.y);
  }
  std::lock_guard guard(TableLock());
  window->display = std::move(display);
  return true;
}

void CoverScreen(const WindowPtr& window) {
  std::shared_ptr<gfx::Display> target;
  {
    std::lock_guard guard(TableLock());
    target = window->display;
  }
  if (!target) return;
  POINT origin{0, 0};
  ClientToScreen(window->handle, &origin);
  const auto drawnOn = DesktopDisplay(false, true);
  if (!drawnOn) {
    ShowDesktop(target, origin.x, origin.y);
    return;
  }
  HDC screen = gfx::CreateDisplayDC(drawnOn);
  HDC dc = gfx::CreateDisplayDC(target);
  BitBlt(dc, 0, 0, gfx::DisplayWidth(*target), gfx::DisplayHeight(*target), screen, origin.x, origin.y, SRCCOPY);
  gfx::ReleaseDisplayDC(dc);
  gfx::ReleaseDisplayDC(screen);
}

}  // namespace layer::host::detail

void layer::host::RepaintDesktop() {
  using namespace detail;
  auto screen = CoveringDisplay();
  if (!screen) screen = DesktopDisplay(false);
  if (screen) ShowDesktop(screen, 0, 0);
}

namespace layer::host::detail {

// Leaves the update rectangle alone, so the same window is reported until BeginPaint or
// ValidateRect empties it. A filter matches that one window, not its children. Hidden windows are
// passed over but keep their rectangle.
HWND WindowToPaint(HWND filter) {
  const DWORD me = GetCurrentThreadId();
  for (const auto& window : AllWindows()) {
    if (window->thread != me || window->destroying || Empty(window->update)) continue;
    if (filter != nullptr && window->handle != filter) continue;
    if (!IsWindowVisible(window->handle)) continue;
    return window->handle;
  }
  return nullptr;
}

}  // namespace layer::host::detail

namespace layer::host {

void SetDisplayKind(gfx::DisplayKind kind) {
  detail::gKind = kind;
  const QSize screen = detail::ScreenSize();
  gfx::SetScreen(screen.width(), screen.height(), kind);
  // A palette display is an 8-bit screen to the program, whatever the desktop's depth.
  sys::SetDrawnDepth(kind == gfx::DisplayKind::Palette8 ? 8 : 0);
}
gfx::DisplayKind CurrentDisplayKind() { return detail::gKind; }

}  // namespace layer::host

using namespace layer::host::detail;

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
  auto window = Find(hWnd);
  if (!window) return FALSE;
  const RECT client = ClientRect(*window);
  const RECT area = lpRect != nullptr ? Intersect(*lpRect, client) : client;
  if (Empty(area)) return TRUE;
  window->update = Union(window->update, area);
  // The erase request sticks: a later call with bErase false does not take it back.
  if (bErase) window->updateErase = true;
  // The wake sets the queue's paintMaybe flag; without it an unfiltered look for messages may skip
  // the windows and no WM_PAINT would come.
  Wake(window->thread);
  return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT* lpRect) {
  auto window = Find(hWnd);
  if (!window) return FALSE;
  // The update region is kept as one rectangle: validating a part of it that does not cover it
  // leaves it as it is.
  const RECT cut = lpRect != nullptr ? Intersect(*lpRect, window->update) : window->update;
  const RECT& u = window->update;
  // For an update of {0,0,100,100}, validating {0,0,100,50} gives a smaller cut and changes
  // nothing, while {-5,-5,200,200} is cut to the update itself and clears it.
  if (cut.left == u.left && cut.top == u.top && cut.right == u.right && cut.bottom == u.bottom) {
    window->update = RECT{0, 0, 0, 0};
    window->updateErase = false;
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL) {
  auto window = Find(hWnd);
  if (!window) return FALSE;
  if (lpRect != nullptr) *lpRect = window->update;
  return Empty(window->update) ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND hWnd) {
  auto window = Find(hWnd);
  if (!window) return FALSE;
  // Goes to the window procedure without passing through the posted messages; for another thread's
  // window the call waits until that thread has run it.
  if (!Empty(window->update) && IsWindowVisible(hWnd)) SendMessageA(hWnd, WM_PAINT, 0, 0);
  return TRUE;
}

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
  auto window = Find(hWnd);
  if (!window || lpPaint == nullptr) return nullptr;
  *lpPaint = PAINTSTRUCT{};
  lpPaint->rcPaint = window->update;
  const bool erase = window->updateErase;
  // Emptied before any drawing, so an InvalidateRect made while painting counts as new and brings
  // another WM_PAINT.
  window->update = RECT{0, 0, 0, 0};
  window->updateErase = false;
  HDC dc = GetDC(hWnd);
  if (dc == nullptr) return nullptr;
  // An empty rectangle, as when WM_PAINT is sent with nothing invalid, leaves the context
  // unclipped. Clipping comes before WM_ERASEBKGND so that a fill of the whole client area stays
  // inside the update.
  if (!Empty(lpPaint->rcPaint))
    IntersectClipRect(dc, lpPaint->rcPaint.left, lpPaint->rcPaint.top, lpPaint->rcPaint.right, lpPaint->rcPaint.bottom);
  lpPaint->hdc = dc;
  lpPaint->fErase = TRUE;
  if (erase) lpPaint->fErase = SendMessageA(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
  if (lpPaint == nullptr || lpPaint->hdc == nullptr) return FALSE;
  ReleaseDC(hWnd, lpPaint->hdc);
  return TRUE;
}

HDC GetDC(HWND hWnd) {
  layer::SafePoint();
  if (hWnd == nullptr) return layer::gfx::CreateScreenDC(ScreenDisplay);
  std::shared_ptr<layer::gfx::Display> display = layer::host::DisplayOf(hWnd);
  return display ? layer::gfx::CreateDisplayDC(display) : nullptr;
}

int ReleaseDC(HWND, HDC hDC) {
  layer::SafePoint();
  if (hDC == nullptr) return 0;
  layer::gfx::ReleaseDisplayDC(hDC);
  return 1;
}

int GetSystemMetrics(int nIndex) {
  switch (nIndex) {
    case SM_CXSCREEN: return ScreenSize().width();
    case SM_CYSCREEN: return ScreenSize().height();
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_MOUSEPRESENT: return 1;
    default: return 0;
  }
}

LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  auto window = Find(hWnd);
  if (!window) return 0;
  switch (Msg) {
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The pair is needed even when the program draws nothing: it empties the update rectangle,
      // without which the queue would hand out WM_PAINT for this window again and again.
      BeginPaint(hWnd, &ps);
      EndPaint(hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Zero tells BeginPaint that nothing was erased, and it then sets fErase for the program.
      if (window->cls->background == nullptr || wParam == 0) return 0;
      EraseWithClassBrush(hWnd, reinterpret_cast<HDC>(wParam), window->cls->background);
      return 1;
    case WM_SETTEXT: {
      window->text = lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : "";
      if (window->frame && window->parent == nullptr) {
        window->frame->setWindowTitle(FromAnsi(window->text));
        PublishIdentity(*window);
      }
      return TRUE;
    }
    case WM_GETTEXT: {
      return static_cast<LRESULT>(layer::CopyTruncated(window->text, reinterpret_cast<LPSTR>(lParam), wParam));
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(window->text.size());
    case WM_SETCURSOR:
      if (LOWORD(static_cast<DWORD_PTR>(lParam)) == HTCLIENT && window->cls->cursor != nullptr) {
        SetCursor(window->cls->cursor);
        return TRUE;
      }
      return FALSE;
    case WM_SYSCOMMAND:
      // The low four bits are masked off because Windows uses them itself: 0xF063 still counts as
      // SC_CLOSE, 0xF060. WM_CLOSE is posted, so the program's own procedure sees it and may
      // decline.
      if ((wParam & 0xFFF0) == SC_CLOSE) PostMessageA(hWnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F1 + 3) PostMessageA(hWnd, WM_CLOSE, 0, 0);  // Alt+F4
      return 0;
    default: return 0;
  }
}
