#include "spectrum_window.h"

#include <string>

#include "spectrum_view.h"

volatile std::sig_atomic_t EndRequested = 0;

namespace {

constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kTickMs = 40;      // 25 pictures a second
constexpr UINT kRestingMs = 250;  // while minimised: only the ends and the restore are watched

Capture* TheCapture = nullptr;
SpectrumView* View = nullptr;

// The line above the bars: what plays, else what the capture is doing.
std::string HeaderText() {
  const InfoLines info = TheCapture->Info();
  if (info.line1.empty()) return TheCapture->Status();
  return info.line1 + (info.line2.empty() ? "" : " - " + info.line2);
}

void FitView(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  View->Layout(client.right, client.bottom);
}

// A new picture each tick, drawn straight into the window: only the cells that changed, and
// nothing at all while the window is minimised or the picture holds still.
void Tick(HWND hwnd) {
  static UINT interval = kTickMs;
  const UINT wanted = IsIconic(hwnd) ? kRestingMs : kTickMs;
  if (wanted != interval) {
    interval = wanted;
    SetTimer(hwnd, kTickTimer, interval, nullptr);
  }
  if (interval == kRestingMs) return;
  View->Advance(TheCapture->Latest(), HeaderText());
  if (!View->Changed()) return;
  FitView(hwnd);
  if (View->NeedsPaintAll()) {
    InvalidateRect(hwnd, nullptr, FALSE);
    return;
  }
  if (HDC dc = GetDC(hwnd)) {
    View->PaintChanges(dc);
    ReleaseDC(hwnd, dc);
  }
}

LRESULT CALLBACK SpectrumProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: SetTimer(hwnd, kTickTimer, kTickMs, nullptr); return 0;
    case WM_TIMER:
      if (EndRequested || TheCapture->Ended()) {
        DestroyWindow(hwnd);
        return 0;
      }
      Tick(hwnd);
      return 0;
    case WM_ERASEBKGND: return 1;  // the picture covers the whole client area
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (dc != nullptr) {
        FitView(hwnd);
        View->PaintAll(dc);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_DESTROY:
      KillTimer(hwnd, kTickTimer);
      PostQuitMessage(0);
      return 0;
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

HWND CreateSpectrumWindow(Capture& capture, bool minimised) {
  TheCapture = &capture;
  static SpectrumView view;
  View = &view;
  WNDCLASSA cls{};
  cls.lpfnWndProc = SpectrumProc;
  cls.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  cls.lpszClassName = AnalyserWindowClass;
  if (!RegisterClassA(&cls)) return nullptr;
  HWND hwnd = CreateWindowExA(0, AnalyserWindowClass, "SoundLink", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                              420, 220, nullptr, nullptr, nullptr, nullptr);
  if (hwnd == nullptr) return nullptr;
  ShowWindow(hwnd, minimised ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL);
  UpdateWindow(hwnd);
  return hwnd;
}
