// A test saver: logs the messages it gets to FIXTURE_LOG, one name a line. FIXTURE_THROW=1 makes
// its window procedure throw at the first timer; FIXTURE_PALETTE=1 gives it a palette display
// whose colours it animates 20 times a second without redrawing its pixels; FIXTURE_RUNAWAY=1
// starts a drawing thread whose step never ends (it holds the display and reaches no layer
// call), which its window's end waits 2 s for and then terminates, as the palette saver does.

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "layer/display.h"
#include "layer/host.h"
#include "win/gdi.h"
#include "win/scrnsave.h"
#include "win/thread.h"

namespace {

// True for exactly "1"; an unset variable, "0" or "true" all count as off. The null test comes
// first because a std::string cannot be built from a null pointer.
bool Env(const char* name) { return std::getenv(name) != nullptr && std::string(std::getenv(name)) == "1"; }

// Only the side effect matters: the initializer selects the palette display during start-up,
// before the saver's window exists.
const bool kPalette = [] {
  if (Env("FIXTURE_PALETTE")) layer::host::SetDisplayKind(layer::gfx::DisplayKind::Palette8);
  return true;
}();

// Opens and closes the file for every line, so a test can read the log while the saver runs and
// lines survive an abrupt end.
void Log(const std::string& line) {
  const char* path = std::getenv("FIXTURE_LOG");
  if (path == nullptr) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

// Null until StartPalette runs; the timer case uses that to decide whether to animate.
HPALETTE gPalette = nullptr;
HDC gDC = nullptr;
int gTick = 0;

// Entry 0 of the logical palette changes with every tick; its colour is logged.
void Animate() {
  // The remainders keep each part within a byte: tick 7 gives 259 % 256 = 3, 77 and 255 - 35 =
  // 220, logged as "PALETTE 3 77 220".
  PALETTEENTRY entry{static_cast<BYTE>((gTick * 37) % 256), static_cast<BYTE>((gTick * 11) % 256),
                     static_cast<BYTE>(255 - (gTick * 5) % 256), PC_RESERVED};
  AnimatePalette(gPalette, 0, 1, &entry);
  Log("PALETTE " + std::to_string(entry.peRed) + " " + std::to_string(entry.peGreen) + " " +
      std::to_string(entry.peBlue));
  ++gTick;
}

// Fills the client once with palette index 0. The later colour changes come from Animate alone,
// and the first call here replaces the initial black with (0, 0, 255).
void StartPalette(HWND hwnd) {
  struct {
    WORD version;
    WORD count;
    PALETTEENTRY entries[236];
  } logical{0x300, 236, {}};
  for (auto& e : logical.entries) e = PALETTEENTRY{0, 0, 0, PC_RESERVED};
  gPalette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&logical));
  gDC = GetDC(hwnd);
  SelectPalette(gDC, gPalette, FALSE);
  RealizePalette(gDC);
  RECT client;
  GetClientRect(hwnd, &client);
  HBRUSH brush = CreateSolidBrush(PALETTEINDEX(0));
  FillRect(gDC, &client, brush);
  DeleteObject(brush);
  Animate();
}

HANDLE gRunaway = nullptr;

DWORD WINAPI RunawayStep(LPVOID window) {
  HDC dc = GetDC(static_cast<HWND>(window));
  layer::gfx::DrawingBatch batch(dc);
  PatBlt(dc, 0, 0, 8, 8, WHITENESS);
  Log("RUNAWAY STEP");
  volatile unsigned long spin = 0;
  for (;;) spin = spin + 1;
}

void EndRunaway() {
  if (gRunaway == nullptr) return;
  if (WaitForSingleObject(gRunaway, 2000) != WAIT_OBJECT_0) TerminateThread(gRunaway, 42);
  CloseHandle(gRunaway);
  Log("RUNAWAY TERMINATED");
}

}  // namespace

LRESULT WINAPI ScreenSaverProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  static bool erased = false;
  switch (message) {
    case WM_CREATE: {
      char title[64] = {};
      GetWindowTextA(hWnd, title, sizeof title);
      Log(std::string("WM_CREATE ") + title);
      SetTimer(hWnd, 7, Env("FIXTURE_PALETTE") ? 50 : 30, nullptr);
      break;
    }
    case WM_ERASEBKGND:
      if (!erased) {
        erased = true;
        Log("WM_ERASEBKGND");
        if (Env("FIXTURE_PALETTE")) StartPalette(hWnd);
        if (Env("FIXTURE_RUNAWAY")) gRunaway = CreateThread(nullptr, 0, RunawayStep, hWnd, 0, nullptr);
      }
      return 0;
    case WM_TIMER:
      if (Env("FIXTURE_THROW")) throw std::runtime_error("fixture failure");
      Log("WM_TIMER " + std::to_string(wParam));
      if (gPalette != nullptr) Animate();
      break;
    case WM_KEYDOWN: Log("WM_KEYDOWN"); break;
    case WM_DESTROY:
      KillTimer(hWnd, 7);
      Log("WM_DESTROY");
      EndRunaway();
      break;
    default: break;
  }
  return DefScreenSaverProc(hWnd, message, wParam, lParam);
}

BOOL WINAPI ScreenSaverConfigureDialog(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) Log("CONFIGURE INIT");
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) Log("CONFIGURE OK");
  return FALSE;
}

BOOL WINAPI RegisterDialogClasses(HANDLE) {
  Log("REGISTER");
  return TRUE;
}
