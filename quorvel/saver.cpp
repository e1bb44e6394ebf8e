// The saver window's procedure, the click action and the pop-up menu.

#include "saver.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "isaac.h"
#include "resources/resource.h"
#include "win/dialog.h"
#include "win/system.h"

// The running simulation, or null. StopSimulation deletes the object but does not clear this
// pointer; its callers must, since StartSimulation does nothing while it is set.
Environment* TheEnvironment = nullptr;
HCURSOR CurrentCursor = nullptr;
int FeedMode = 0;
// Set to 20 by mouse moves and lowered by 10 on each 10-second timer tick, so the cursor vanishes
// 10 to 20 seconds after the last move.
int CursorCountdown = 0;
int MenuOpen = 0;
int IsNT = 0;
int TimerTicks = 0;
int DialogOpen = 0;

namespace {

constexpr UINT_PTR kTimer = 275;

// When the saver's own menu or dialog closes, the deactivation it caused may still be on its
// way; it does not end the saver.
DWORD ModalClosedAt = 0;
bool ModalJustClosed = false;

void ModalClosed() {
  ModalClosedAt = GetTickCount();
  ModalJustClosed = true;
}

// The unsigned difference stays right when the tick count wraps: closed at 4294967200 and asked at
// 100 gives 196 ms, still within the second allowed.
bool OwnModalDeactivation() {
  return MenuOpen || DialogOpen || (ModalJustClosed && GetTickCount() - ModalClosedAt < 1000);
}

HCURSOR ProgramCursor(int id) {
  return LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(static_cast<WORD>(id)));
}

// Saved on keys, the middle button, mouse moves that end the saver and the menu's Exit.
void SaveIfRunning() {
  Environment* env = TheEnvironment;
  // StopRequest is nonzero while the population is still being set up and again once stopping has
  // begun, so neither state is saved.
  if (!env || env->StopRequest != 0 || env->Preview) return;
  PauseSimulation(env);
  SavePopulation(env);
  ResumeSimulation(env);
}

void Paint(HWND window) {
  Environment* env = TheEnvironment;
  // The handshake goes from 1, paint wanted, to 2, simulation waiting, and back to 0 when done.
  // The wait below also ends if the simulation is paused or not running, as nobody would answer
  // then.
  env->PaintHandshake = 1;
  while (env->PaintHandshake == 1 && !env->Paused && env->StopRequest == 0) Sleep(1);
  PAINTSTRUCT ps;
  BeginPaint(window, &ps);
  // The black fill must come first, because RepaintBiots only ORs pictures onto what is there.
  FillRect(ps.hdc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  RepaintBiots(env, ps.hdc, ps.rcPaint);
  EndPaint(window, &ps);
  env->PaintHandshake = 0;
}

void Timer() {
  Environment* env = TheEnvironment;
  if (MenuOpen || !env || env->Preview) {
    CursorCountdown = 20;
  } else {
    CursorCountdown -= 10;
    // The count goes on below zero, so the cursor is hidden once, on reaching exactly 0. Starting
    // values must therefore be multiples of 10.
    if (CursorCountdown == 0) SetCursor(nullptr);
  }
  if (IsNT) {
    // The test sees the value before the increment, so it first holds on the 122nd tick, after
    // about 1220 seconds.
    if (TimerTicks++ > 120) {
      // About every 20 minutes.
      if (env && env->StopRequest == 0) {
        PauseSimulation(env);
        SavePopulation(env);
        ResumeSimulation(env);
      }
      TimerTicks = 0;
    }
  }
}

}  // namespace

// Finds the biot whose box holds the point and whose centre is nearest, then punishes it for kind
// 0 and feeds it otherwise. The simulation stays paused throughout, so the slots and the chosen
// biot cannot change underneath.
void ClickBiot(Environment* env, int x, int y, int kind) {
  PauseSimulation(env);
  Biot* hit = nullptr;
  int best = 30000;
  const int end = std::min(env->SlotsInUse, kBiotSlots);
  for (int i = 0; i < end; ++i) {
    Biot* b = env->Slots[i];
    if (!b || x < b->BoxLeft || x > b->BoxRight || y < b->BoxTop || y > b->BoxBottom) continue;
    const double ddx = x - ((b->BoxLeft + b->BoxRight) >> 1), ddy = y - ((b->BoxTop + b->BoxBottom) >> 1);
    const int distance = static_cast<int>(std::sqrt(ddx * ddx + ddy * ddy));
    // Distances are cut to whole pixels and the comparison is strict, so on a tie the lower slot
    // wins.
    if (distance < best) {
      best = distance;
      hit = b;
    }
  }
  if (hit) {
    if (kind == 0) {
      PlaySoundResource(env, "PUNISH", true);
      if (env->lifeSpan != 0) {
        hit->Age += 200000;  // withers from its next 16th step
      } else {
        // Computed in 64 bits and clamped: energy -2147483000 less a capacity of 1000 stops at
        // INT_MIN instead of overflowing.
        hit->Energy =
            static_cast<int>(std::max<long long>(INT_MIN, static_cast<long long>(hit->Energy) - hit->Capacity));
      }
      hit->RedrawMode = 10;
    } else {
      PlaySoundResource(env, "FOOD", true);
      hit->Energy = static_cast<int>(std::min<long long>(INT_MAX, static_cast<long long>(hit->Energy) + hit->Capacity));
      hit->RedrawMode = 0;
    }
  }
  ResumeSimulation(env);
}

void ShowMenu(HWND window, Environment* env, POINT point) {
  HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_POPUPMENU));
  if (!menu) return;
  HMENU popup = GetSubMenu(menu, 0);
  if (!popup) {
    DestroyMenu(menu);
    return;
  }
  // The click arrives in client coordinates, but TrackPopupMenu expects screen coordinates.
  ClientToScreen(window, &point);
  MenuOpen = 1;
  ModifyMenuA(popup, IDM_FEED, MF_BYCOMMAND | MF_STRING, IDM_FEED, FeedMode ? "Kill &Biots" : "Feed &Biots");
  ModifyMenuA(popup, IDM_PAUSE, MF_BYCOMMAND | MF_STRING, IDM_PAUSE, env->Paused ? "Contin&ue" : "Pa&use");
  CursorCountdown = 20;
  // Returns only when the menu has closed; the choice arrives as WM_COMMAND. MenuOpen stays set
  // meanwhile, so the timer keeps the cursor and the lost activation does not end the saver.
  TrackPopupMenu(popup, TPM_RIGHTBUTTON, point.x, point.y, 0, window, nullptr);
  SetCursor(CurrentCursor);
  MenuOpen = 0;
  ModalClosed();
  // Destroys the pop-up as well, since it is a submenu of this menu.
  DestroyMenu(menu);
}

void MenuCommand(HWND window, UINT command) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  switch (command) {
    case IDM_FEED:
      FeedMode = !FeedMode;
      CurrentCursor = ProgramCursor(FeedMode ? IDC_FEED : IDC_PUNISH);
      break;
    case IDM_SETTINGS:
      if (TheEnvironment) {
        ++DialogOpen;
        DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_SETTINGS), window, SettingsDialogProc,
                        reinterpret_cast<LPARAM>(TheEnvironment));
        --DialogOpen;
        ModalClosed();
      }
      break;
    case IDM_STARTNEW: {
      ++DialogOpen;
      const INT_PTR chosen = DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_STARTNEW), window, StartNewDialogProc, 0);
      --DialogOpen;
      ModalClosed();
      if (chosen) {
        StopSimulation(TheEnvironment);
        // StopSimulation has freed the object, and StartSimulation would return at once if the
        // pointer were still set.
        TheEnvironment = nullptr;
        // Seeded once the old simulation has stopped drawing, so that the seed alone decides
        // the new population.
        RandomSeed(PendingSeed);
        HDC dc = GetDC(window);
        // Mode 1 overrides the startNew value that loading the settings has just read.
        StartSimulation(window, dc, 1);
        ReleaseDC(window, dc);
      }
      break;
    }
    case IDM_PAUSE:
      if (TheEnvironment) TogglePause(TheEnvironment);
      break;
    case IDM_EXIT:
    case IDCANCEL:
      SaveIfRunning();
      // The posted key press reaches DefScreenSaverProc and ends the saver as a real key would.
      PostMessageA(window, WM_KEYDOWN, 63, 63);
      break;
    default: break;
  }
}

// A message that breaks out of the switch goes on to DefScreenSaverProc, which ends the saver on
// input or lost activation. Cases that return early do so to keep it running.
LRESULT WINAPI ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Environment* env = TheEnvironment;
  switch (message) {
    case WM_CREATE: {
      ComputePopulationFilePath();
      CurrentCursor = ProgramCursor(IDC_PUNISH);
      SetTimer(window, kTimer, 10000, nullptr);
      OSVERSIONINFOA version{};
      version.dwOSVersionInfoSize = sizeof version;
      IsNT = GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
      break;
    }
    case WM_DESTROY:
      KillTimer(window, kTimer);
      StopSimulation(TheEnvironment);
      TheEnvironment = nullptr;
      PostQuitMessage(0);
      break;
    case WM_PAINT:
      if (env) Paint(window);
      break;
    // The first erase starts the simulation; later ones change nothing, as one already exists.
    // Mode 2 keeps the loaded startNew setting.
    case WM_ERASEBKGND: StartSimulation(window, reinterpret_cast<HDC>(wParam), 2); return 1;
    case WM_SETCURSOR:
      if (env && env->mouse) {
        if (CursorCountdown > 0) SetCursor(CurrentCursor);
        return 0;
      }
      break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_MBUTTONDOWN: SaveIfRunning(); break;
    case WM_COMMAND: MenuCommand(window, LOWORD(wParam)); return 0;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
      // The saver's own menu and dialogs take the focus for a while; that does not end it.
      if (LOWORD(wParam) == FALSE && OwnModalDeactivation()) {
        // WM_ACTIVATE uses up the allowance, while WM_ACTIVATEAPP leaves it in place for the other
        // message.
        if (message == WM_ACTIVATE) ModalJustClosed = false;
        return 0;
      }
      if (LOWORD(wParam) != FALSE) ModalJustClosed = false;
      break;
    case WM_TIMER: Timer(); break;
    case WM_MOUSEMOVE:
      if (env) {
        if (env->mouse) {
          CursorCountdown = 20;
          return 1;
        }
        if (env->StopRequest == 0) SaveIfRunning();
      }
      break;
    case WM_LBUTTONDOWN:
      if (!env) return 0;
      if (env->mouse) {
        ClickBiot(env, LOWORD(lParam), HIWORD(lParam), FeedMode ? 2 : 0);
        return 0;
      }
      break;
    case WM_RBUTTONDOWN:
      if (env && env->mouse && !env->Preview) {
        ShowMenu(window, env, POINT{LOWORD(lParam), HIWORD(lParam)});
        return 0;
      }
      break;
    default: break;
  }
  return DefScreenSaverProc(window, message, wParam, lParam);
}
