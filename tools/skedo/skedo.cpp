// Skedo: the quick launcher shipped beside the palette saver. A small window with one button
// that starts the installed saver at once; it ends when it is closed (setup and the uninstaller
// find it by its class and ask it to close).

#include <cstdio>

#include "win/commctrl.h"
#include "win/dialog.h"
#include "win/gdi.h"
#include "win/process.h"
#include "win/system.h"
#include "win/user.h"

namespace {

const char LauncherClass[] = "SS Skedo v3.0";
constexpr int IDC_STARTNOW = 100;

void StartSaver() {
  char system[MAX_PATH];
  char command[MAX_PATH + 16];
  const UINT n = GetSystemDirectoryA(system, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  std::snprintf(command, sizeof command, "\"%s\\ORUMA.SCR\" /S", system);
  WinExec(command, SW_SHOWNORMAL);
}

LRESULT CALLBACK LauncherProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      CreateWindowExA(0, "BUTTON", "Start Oruma now", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 8, 8, 168, 28, hWnd,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_STARTNOW)), nullptr, nullptr);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_STARTNOW && HIWORD(wParam) == BN_CLICKED) StartSaver();
      return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(hWnd, message, wParam, lParam);
  }
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  InitCommonControls();  // the button class
  WNDCLASSA wc{};
  wc.lpfnWndProc = LauncherProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  wc.lpszClassName = LauncherClass;
  if (!RegisterClassA(&wc)) return 1;

  HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, LauncherClass, LauncherClass, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                                CW_USEDEFAULT, CW_USEDEFAULT, 192, 76, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  ShowWindow(window, show);

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}
