#pragma once
// The host's own calls: the screen saver entry, the display kind of new windows, the desktop
// picture and the configuration-dialog hook. The Windows-shaped calls are in win/user.h.
//
// Automation (none of it needed by a user):
//   SAVERS_SCREEN=WxH      screen size without a display (default 1024x768 headless)
//   SAVERS_RUN_MS=N        after N ms a saver gets a key press, other programs WM_CLOSE to
//                          their main window
//   SAVERS_CAPTURE=f.png   a top-level window's last frame is written there when it closes
//   SAVERS_DESKTOP=f.png   the desktop picture under saver windows when there is no display
//   SAVERS_ANSWERS, SAVERS_UI_LOG, SAVERS_DUMP (see layer/automation.h): message boxes and
//                          pop-up menus take scripted answers and are logged; controls of a
//                          closing top-level window are dumped.

#include <cstdint>
#include <functional>
#include <vector>

#include "layer/display.h"
#include "win/user.h"

namespace layer::host {

// Hands the program's arguments to the toolkit. Optional: every call creates what it needs
// on first use.
void Init(int argc, char** argv);

// True when no window or box is to wait for a person: QT_QPA_PLATFORM=offscreen, or any of
// SAVERS_RUN_MS, SAVERS_ANSWERS, SAVERS_UI_LOG, SAVERS_DUMP set.
bool Automated();

// Windows created from now on get displays of this kind (default TrueColor), and the screen
// (GetDeviceCaps on window and screen DCs, memory DCs made compatible with none) is of this
// kind.
void SetDisplayKind(gfx::DisplayKind kind);
// The palette saver's one call, made before its window exists, in every mode: the saver draws
// on a 256-colour palette display, and its configuration sees through GetDeviceCaps the
// display the saver will draw on (8 bits a pixel, RC_PALETTE, 256 entries, 20 reserved).
inline void UsePaletteDisplay() { SetDisplayKind(gfx::DisplayKind::Palette8); }
gfx::DisplayKind CurrentDisplayKind();

// The display behind a window's DC (shared with the present step), or null.
std::shared_ptr<gfx::Display> DisplayOf(HWND window);

// A window that ends like a screen saver: SAVERS_RUN_MS and SIGTERM give it a key press
// (WM_KEYDOWN) rather than WM_CLOSE. The saver library marks its own window.
void SetSaverWindow(HWND window);

// The picture of the desktop at start: the screen on a display, else SAVERS_DESKTOP or a
// generated picture of the screen's size. Pixels are 0x00RRGGBB, row by row.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};
const Picture& DesktopPicture();

// The program's screen saver entry points.
struct SaverEntries {
  WNDPROC saverProc = nullptr;
  DLGPROC configureDialog = nullptr;
  BOOL (*registerDialogClasses)(HANDLE) = nullptr;
};

// The screen saver library's WinMain: reads the switches (/s, /p id, /l id, /c, /c:id, /a, none,
// either case, "/" or "-"; also -root, -window-id ID, --window-id ID and XSCREENSAVER_WINDOW),
// runs the saver window or the configuration dialog and returns the exit code.
int RunScreenSaver(int argc, char** argv, const SaverEntries& entries);

// Runs dialog template `templateId` with `proc`, owned by `owner`; returns the dialog's result.
// The default calls `proc` with WM_INITDIALOG and then WM_COMMAND IDOK on a hidden window and
// returns IDOK; the dialog library installs the real one.
using ConfigureDialogRunner = std::function<INT_PTR(HWND owner, int templateId, DLGPROC proc)>;
void SetConfigureDialogRunner(ConfigureDialogRunner runner);  // empty restores the default
INT_PTR RunConfigureDialog(HWND owner, int templateId, DLGPROC proc);

}  // namespace layer::host
