// The host calls the savers make on Windows: frame pacing, frame counting and the saver window.

#define SAVERS_WIN32_BACKEND
#include "layer/host.h"

#include <atomic>
#include <cstdlib>

#include "layer/automation.h"
#include "palette_display.h"
#include "saver_state.h"

namespace layer::host {
namespace {

std::atomic<HWND> saverWindow{nullptr};
std::atomic<gfx::DisplayKind> displayKind{gfx::DisplayKind::TrueColor};
std::atomic<long> framesLeft{-1};  // SAVERS_RUN_FRAMES still to go; -1: not counted

}  // namespace

bool Automated() { return automation::Scripted(); }

void SetDisplayKind(gfx::DisplayKind kind) { displayKind = kind; }
gfx::DisplayKind CurrentDisplayKind() { return displayKind.load(); }

bool Unpaced() { return automation::Var("SAVERS_UNPACED").value_or("") == "1"; }

int FrameIntervalMs() {
  HDC screen = GetDC(nullptr);
  const int refresh = GetDeviceCaps(screen, VREFRESH);
  ReleaseDC(nullptr, screen);
  return refresh > 1 ? 1000 / refresh : 16;
}

void CountFrame() {
  static const bool counted = [] {
    if (auto n = automation::Var("SAVERS_RUN_FRAMES")) framesLeft = std::strtol(n->c_str(), nullptr, 10);
    return true;
  }();
  (void)counted;
  if (framesLeft.load() > 0 && --framesLeft == 0) win32::EndAsAUserWould();
}

// The frame is shown (through the palette of an emulated palette display), and the next one is
// due at its time on this thread: frames keep their rhythm whatever one of them took.
void WaitForNextFrame(HWND window) {
  win32::PresentPaletteSurface(window);
  CountFrame();
  if (Unpaced()) return;
  thread_local ULONGLONG next = 0;
  const ULONGLONG interval = static_cast<ULONGLONG>(FrameIntervalMs());
  const ULONGLONG now = GetTickCount64();
  if (next <= now || next > now + interval) next = now;
  next += interval;
  Sleep(static_cast<DWORD>(next - now));
}

void SetSaverWindow(HWND window) { saverWindow = window; }

}  // namespace layer::host

namespace layer::win32 {
namespace {

BOOL CALLBACK CloseTopLevel(HWND window, LPARAM) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  // Owned windows too: a sheet a hidden dialog opened is the program's main window.
  if (process == GetCurrentProcessId() && IsWindowVisible(window)) PostMessageA(window, WM_CLOSE, 0, 0);
  return TRUE;
}

}  // namespace

HWND SaverWindow() { return host::saverWindow.load(); }

void EndAsAUserWould() {
  if (HWND saver = SaverWindow()) {
    PostMessageA(saver, WM_KEYDOWN, VK_SPACE, 1);
    return;
  }
  EnumWindows(CloseTopLevel, 0);
}

}  // namespace layer::win32
