// A test window program: asks a question before it has any window, then shows a main window
// with an edit control filling it and runs its own message loop; logs WM_CLOSE to FIXTURE_LOG.

#include <cstdio>
#include <cstdlib>

#include "win/user.h"

namespace {

// Set while MainProc handles WM_CREATE, so it is valid once CreateWindowExA has succeeded in main.
HWND gEdit = nullptr;

void Log(const char* line) {
  if (const char* path = std::getenv("FIXTURE_LOG")) {
    if (FILE* f = std::fopen(path, "a")) {
      std::fprintf(f, "%s\n", line);
      std::fclose(f);
    }
  }
}

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      // Starts with no size; WM_SIZE stretches it over the client area. For a child window the
      // menu argument carries the control's id, here 700.
      gEdit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY, 0, 0, 0,
                              0, hwnd, reinterpret_cast<HMENU>(700), nullptr, nullptr);
      // Returning -1 makes CreateWindowExA fail, and main then exits with 1.
      return gEdit != nullptr ? 0 : -1;
    case WM_SIZE:
      MoveWindow(gEdit, 0, 0, LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)), TRUE);
      return 0;
    // Logs and falls through to DefWindowProcA, which destroys the window; WM_DESTROY then posts
    // the quit that ends the loop in main.
    case WM_CLOSE: Log("WM_CLOSE"); break;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: break;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

// The exit code tells how far the program got: 3 when the question is not answered with yes, 1
// when the class or window cannot be made, otherwise the code from WM_QUIT, which is 0 after a
// normal close.
int main() {
  const int answer = MessageBoxA(nullptr, "Start?", "Fixture", MB_YESNO | MB_ICONQUESTION);
  Log(answer == IDYES ? "yes" : "no");
  if (answer != IDYES) return 3;
  WNDCLASSA cls{};
  cls.lpfnWndProc = MainProc;
  cls.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // A system colour is passed as its index plus one, so that index 0 is not mistaken for a null
  // brush.
  cls.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
  cls.lpszClassName = "FIXTUREWINDOW";
  if (!RegisterClassA(&cls)) return 1;
  HWND main = CreateWindowExA(0, "FIXTUREWINDOW", "Fixture Application", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  if (main == nullptr) return 1;
  ShowWindow(main, SW_SHOWNORMAL);
  UpdateWindow(main);
  SetWindowTextA(gEdit, "line one\r\nline two\r\n");
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}
