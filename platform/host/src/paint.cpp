// Update regions, WM_PAINT and WM_ERASEBKGND, device contexts, and DefWindowProcA.

#include "paint.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/strings.h"
#include "host/app.h"
#include "host/classes.h"
#include "host/cursors.h"
#include "layer/host.h"
#include "queue.h"
#include "host/widget.h"

namespace layer::host::detail {
namespace {

std::atomic<gfx::DisplayKind> gKind = gfx::DisplayKind::TrueColor;

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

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

// An 8-bit DIB of one row piece with its own colour table.
struct RowPiece {
  BITMAPINFOHEADER header;
  RGBQUAD colours[256];
};

// Puts part of the desktop picture at the display's origin: `left, top` is the display's
// position on the screen. The drawing layer takes 8-bit DIBs, so the picture goes in pieces of
// 256 pixels of one row, each with a table of exactly its colours: nothing is lost on a
// true-colour display, and a palette display takes the nearest of its colours as for any DIB.
void ShowDesktop(const std::shared_ptr<gfx::Display>& display, int left, int top) {
  const Picture& desktop = DesktopPicture();
  const int w = std::min(gfx::DisplayWidth(*display), desktop.width - left);
  const int h = std::min(gfx::DisplayHeight(*display), desktop.height - top);
  if (w <= 0 || h <= 0 || left < 0 || top < 0) return;
  HDC dc = gfx::CreateDisplayDC(display);
  auto piece = std::make_unique<RowPiece>();
  std::vector<BYTE> indices(256);
  std::unordered_map<std::uint32_t, BYTE> seen;
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* row = desktop.pixels.data() + static_cast<size_t>(top + y) * static_cast<size_t>(desktop.width) + left;
    for (int x0 = 0; x0 < w; x0 += 256) {
      const int n = std::min(256, w - x0);
      seen.clear();
      for (int i = 0; i < n; ++i) {
        const std::uint32_t rgb = row[x0 + i];
        auto [it, added] = seen.try_emplace(rgb, static_cast<BYTE>(seen.size()));
        if (added) piece->colours[it->second] = RGBQUAD{BYTE(rgb & 0xff), BYTE((rgb >> 8) & 0xff), BYTE((rgb >> 16) & 0xff), 0};
        indices[static_cast<size_t>(i)] = it->second;
      }
      piece->header = BITMAPINFOHEADER{};
      piece->header.biSize = sizeof(BITMAPINFOHEADER);
      piece->header.biWidth = n;
      piece->header.biHeight = 1;
      piece->header.biPlanes = 1;
      piece->header.biBitCount = 8;
      piece->header.biCompression = BI_RGB;
      piece->header.biClrUsed = static_cast<DWORD>(seen.size());
      StretchDIBits(dc, x0, y, n, 1, 0, 0, n, 1, indices.data(), reinterpret_cast<const BITMAPINFO*>(piece.get()),
                    DIB_RGB_COLORS, SRCCOPY);
    }
  }
  gfx::ReleaseDisplayDC(dc);
}

std::shared_ptr<gfx::Display> DesktopDisplay() {
  static std::shared_ptr<gfx::Display> display = [] {
    const Picture& desktop = DesktopPicture();
    auto d = gfx::CreateDisplay(desktop.width, desktop.height, gfx::DisplayKind::TrueColor);
    ShowDesktop(d, 0, 0);
    return d;
  }();
  return display;
}

void EraseWithClassBrush(HWND hwnd, HDC dc, HBRUSH brush) {
  RECT client{};
  GetClientRect(hwnd, &client);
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

void MakeDisplay(const WindowPtr& window) {
  const RECT client = ClientRect(*window);
  std::shared_ptr<gfx::Display> display;
  if (client.right > 0 && client.bottom > 0) {
    display = gfx::CreateDisplay(client.right, client.bottom, gKind.load());
    POINT origin{0, 0};
    ClientToScreen(window->handle, &origin);
    ShowDesktop(display, origin.x, origin.y);
  }
  std::lock_guard guard(TableLock());
  window->display = std::move(display);
}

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
  if (bErase) window->updateErase = true;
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
  if (!Empty(window->update) && IsWindowVisible(hWnd)) SendMessageA(hWnd, WM_PAINT, 0, 0);
  return TRUE;
}

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
  auto window = Find(hWnd);
  if (!window || lpPaint == nullptr) return nullptr;
  *lpPaint = PAINTSTRUCT{};
  lpPaint->rcPaint = window->update;
  const bool erase = window->updateErase;
  window->update = RECT{0, 0, 0, 0};
  window->updateErase = false;
  HDC dc = GetDC(hWnd);
  if (dc == nullptr) return nullptr;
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
  std::shared_ptr<layer::gfx::Display> display =
      hWnd == nullptr ? DesktopDisplay() : layer::host::DisplayOf(hWnd);
  return display ? layer::gfx::CreateDisplayDC(display) : nullptr;
}

int ReleaseDC(HWND, HDC hDC) {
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
      BeginPaint(hWnd, &ps);
      EndPaint(hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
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
      if ((wParam & 0xFFF0) == SC_CLOSE) PostMessageA(hWnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F1 + 3) PostMessageA(hWnd, WM_CLOSE, 0, 0);  // Alt+F4
      return 0;
    default: return 0;
  }
}
