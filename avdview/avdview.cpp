// AVDVIEW: lists the CDs of an Aurvox catalogue file in one scrollable text window.

#include "avdview.h"

#include <string>

#include "catalogue.h"
#include "resources/resource.h"
#include "win/gdi.h"
#include "win/winmain.h"

// WinMain sets this before it registers or creates anything; the WM_CREATE handler and the dialog
// code read it as their module handle.
HINSTANCE hInst;

namespace {

const char szClassName[] = "AVDVIEW";
const char szTitle[] = "AVDVIEW Application";

HWND hwndAvdText;
// The listing shown in hwndAvdText.
std::string gListing;

LRESULT CALLBACK MainWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // The control is created with no size, because the WM_SIZE that follows stretches it over
      // the client area.
      hwndAvdText =
          CreateWindowA("EDIT", "",
                        WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | ES_LEFT | ES_MULTILINE | ES_AUTOHSCROLL |
                            ES_AUTOVSCROLL | ES_READONLY,
                        0, 0, 0, 0, hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_AVDTEXT)), hInst, nullptr);
      // A result of -1 makes CreateWindowA in WinMain return null, so the program ends instead of
      // running without its text control.
      return hwndAvdText != nullptr ? 0 : -1;
    case WM_SIZE:
      MoveWindow(hwndAvdText, 0, 0, LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)),
                 TRUE);
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDM_OPENAVD: OpenAvdFile(hWnd, hwndAvdText); return 0;
        case IDM_ABOUT: ShowAboutBox(hWnd); return 0;
        case IDM_EXIT: DestroyWindow(hWnd); return 0;
        default: break;
      }
      break;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: break;
  }
  return DefWindowProcA(hWnd, message, wParam, lParam);
}

}  // namespace

int ShowCatalogue(HWND hwndText, LPCSTR path) {
  int result = ShowCatalogue(gListing, path);
  // The control is filled after a failure too, since the listing then ends with the error message.
  SetWindowTextA(hwndText, gListing.c_str());
  return result;
}

int WinMain(HINSTANCE hInstance, HINSTANCE /*hPrevInstance*/, LPSTR lpCmdLine, int nCmdShow) {
  hInst = hInstance;
  // Registration comes first because the icon, the menu and the about box are looked up by number
  // later on.
  RegisterAvdViewResources();
  RegisterAvdViewDialogs();

  WNDCLASSA wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = MainWndProc;
  wc.hInstance = hInstance;
  wc.hIcon = LoadIconA(hInstance, MAKEINTRESOURCEA(IDI_AVDICON));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // A window class takes a system colour as its index plus one, so that index 0 differs from a
  // null brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_WINDOW + 1));
  wc.lpszMenuName = MAKEINTRESOURCEA(IDR_AVDMENU);
  wc.lpszClassName = szClassName;
  if (!RegisterClassA(&wc)) return 0;

  HWND hWnd = CreateWindowA(szClassName, szTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, nullptr, nullptr, hInstance, nullptr);
  if (hWnd == nullptr) return 0;
  ShowWindow(hWnd, nCmdShow);
  UpdateWindow(hWnd);

  // This has to wait until the window exists, as WM_CREATE is what sets hwndAvdText.
  std::string path = FirstCommandLineToken(lpCmdLine);
  if (!path.empty()) ShowCatalogue(hwndAvdText, path.c_str());

  MSG msg;
  // GetMessageA gives 0 for WM_QUIT and -1 for an error; the comparison ends the loop on both.
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}
