// The screen saver library on Windows: the process entry that reads the switches the system
// starts a saver with, the full-screen and preview windows, the configuration dialog, and
// DefScreenSaverProc, which ends the saver on input. (The toolchain's own library is empty for
// 64-bit programs.)

#define SAVERS_WIN32_BACKEND
#include "win/scrnsave.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "layer/automation.h"
#include "layer/dialog_templates.h"
#include "layer/host.h"
#include "palette_display.h"
#include "win/dialog.h"
#include "win/user.h"

HINSTANCE hMainInstance = nullptr;
// Stays null until RunWindow has created its window, so messages that arrive during creation must
// use the handle passed to the window procedure.
HWND hMainWindow = nullptr;
WINBOOL fChildPreview = FALSE;
TCHAR szName[TITLEBARNAMELEN] = "";
TCHAR szAppName[APPNAMEBUFFERLEN] = "";
TCHAR szIniFile[MAXFILELEN] = "control.ini";
TCHAR szScreenSaver[22] = "Screen Saver";
TCHAR szHelpFile[MAXFILELEN] = "";
TCHAR szNoHelpMemory[BUFFLEN] = "";
UINT MyHelpMessage = 0;

// A program that defines its own ScreenSaverStartup replaces this empty one. WinMain calls it once
// hMainInstance is set but before the strings are loaded and the mode is looked at, so it runs in
// every mode.
__attribute__((weak)) void ScreenSaverStartup() {}

namespace {

// How far the mouse may move before the saver ends, in pixels.
constexpr int kMouseSlack = 4;
POINT startPointer{};
// False while startPointer holds no real position; the first WM_MOUSEMOVE then supplies it instead
// of ending the saver.
bool pointerKnown = false;

using layer::host::SaverCommand;
using layer::host::SaverMode;

const SaverCommand& command = layer::host::SaverCommandLine();

HWND WindowOf(const SaverCommand& c) {
  return c.window ? reinterpret_cast<HWND>(static_cast<ULONG_PTR>(*c.window)) : nullptr;
}

// Posted rather than sent, so the handler that asks for the end returns before the window is
// destroyed.
void EndSaver(HWND window) { PostMessageA(window, WM_CLOSE, 0, 0); }

// The program's dialog procedure returns a BOOL; a DLGPROC returns a whole INT_PTR.
INT_PTR CALLBACK ConfigureProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return ScreenSaverConfigureDialog(dialog, message, wParam, lParam);
}

int RunWindow() {
  WNDCLASSA windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_SAVEBITS | CS_DBLCLKS;
  windowClass.lpfnWndProc = ScreenSaverProc;
  windowClass.hInstance = hMainInstance;
  windowClass.hIcon = SaversLoadIconA(hMainInstance, MAKEINTRESOURCEA(ID_APP));
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = "WindowsScreenSaverClass";
  if (!RegisterClassA(&windowClass)) return 1;

  HWND window = nullptr;
  if (command.mode == SaverMode::Preview) {
    HWND parent = WindowOf(command);
    // The handle comes from the command line and may be absent or no longer a window; the process
    // then exits with code 1.
    if (!IsWindow(parent)) return 1;
    // Must be set before the window is created: creation already sends messages to the window
    // procedure, and DefScreenSaverProc reads this flag to ignore input in the preview.
    fChildPreview = TRUE;
    RECT area{};
    // A client rectangle starts at 0,0, so right and bottom are the width and height of the child.
    GetClientRect(parent, &area);
    window = CreateWindowExA(0, windowClass.lpszClassName, szName, WS_CHILD | WS_VISIBLE, 0, 0, area.right, area.bottom,
                             parent, nullptr, hMainInstance, nullptr);
  } else {
    // The virtual screen spans all monitors; x and y are negative when a monitor lies left of or
    // above the primary one.
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // Taken before the window appears, since showing a window can itself cause a mouse message
    // that is no movement.
    pointerKnown = GetCursorPos(&startPointer) != FALSE;
    window = CreateWindowExA(WS_EX_TOPMOST, windowClass.lpszClassName, szName, WS_POPUP | WS_VISIBLE, x, y, width,
                             height, nullptr, nullptr, hMainInstance, nullptr);
    if (window) {
      layer::host::SetSaverWindow(window);
      SetForegroundWindow(window);
    }
  }
  if (!window) return 1;
  hMainWindow = window;

  MSG message;
  // GetMessageA gives 0 for WM_QUIT and -1 on an error; comparing with > 0 ends the loop on both.
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  layer::host::SetSaverWindow(nullptr);
  return static_cast<int>(message.wParam);
}

}  // namespace

LRESULT WINAPI DefScreenSaverProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!fChildPreview) {
    switch (msg) {
      case WM_SETCURSOR: SetCursor(nullptr); return TRUE;
      case WM_MOUSEMOVE: {
        POINT now{};
        GetCursorPos(&now);
        if (!pointerKnown) {
          startPointer = now;
          // The distance is measured from the start, not from the last message, so slow drift adds
          // up. From x = 100, a move to 104 is tolerated and 105 ends the saver.
          pointerKnown = true;
        } else if (std::abs(now.x - startPointer.x) > kMouseSlack || std::abs(now.y - startPointer.y) > kMouseSlack) {
          EndSaver(hWnd);
        }
        break;
      }
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
      case WM_LBUTTONDOWN:
      case WM_MBUTTONDOWN:
      case WM_RBUTTONDOWN: EndSaver(hWnd); return 0;
      case WM_ACTIVATEAPP:
        if (wParam == FALSE) EndSaver(hWnd);
        break;
      case WM_SYSCOMMAND:
        // The system uses the low four bits of wParam itself, so they are masked off. Swallowing
        // SC_SCREENSAVE keeps a second saver from starting over this one.
        if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_CLOSE) return 0;
        break;
      default: break;
    }
  }
  switch (msg) {
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    case WM_DESTROY:
      layer::win32::ForgetPaletteSurface(hWnd);
      PostQuitMessage(0);
      return 0;
    default: return DefWindowProcA(hWnd, msg, wParam, lParam);
  }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  hMainInstance = instance;
  ScreenSaverStartup();
  // Loaded before RunWindow, which uses szName as the window title.
  SaversLoadStringA(instance, IDS_DESCRIPTION, szName, sizeof szName);
  SaversLoadStringA(instance, idsAppName, szAppName, sizeof szAppName);
  if (command.mode == SaverMode::Password) return 0;  // no password of its own
  if (command.mode == SaverMode::Configure) {
    if (!RegisterDialogClasses(instance)) return 1;
    HWND owner = IsWindow(WindowOf(command)) ? WindowOf(command) : GetForegroundWindow();
    // A negative result means the dialog failed, so the exit code is 1; any other result gives 0.
    return layer::host::RunConfigureDialog(owner, DLG_SCRNSAVECONFIGURE, ConfigureProc) < 0;
  }
  return RunWindow();
}
