#pragma once
// The host's own calls: the screen saver entry, the display kind of new windows, the desktop
// picture and the configuration-dialog hook. The Windows-shaped calls are in win/user.h.
//
// Automation (none of it needed by a user):
//   SAVERS_SCREEN=WxH      screen size without a display (default 1024x768 headless)
//   SAVERS_RUN_MS=N        after N ms a saver gets a key press, other programs WM_CLOSE to
//                          their main window
//   SAVERS_RUN_FRAMES=N    after N of its frames a saver gets a key press (CountFrame)
//   SAVERS_CAPTURE=f.png   a top-level window's last frame is written there when it closes
//   SAVERS_DESKTOP=f.png   the desktop picture under saver windows when there is no display
//   SAVERS_ANSWERS, SAVERS_UI_LOG, SAVERS_DUMP (see layer/automation.h): message boxes and
//                          pop-up menus take scripted answers and are logged; controls of a
//                          closing top-level window are dumped.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "layer/display.h"
#include "win/user.h"

namespace layer::host {

// Hands the program's arguments to the toolkit. Optional: every call creates what it needs
// on first use.
void Init(int argc, char** argv);

// True when boxes, dialogs and menus take SAVERS_ANSWERS instead of a person: only when it is
// set. Without it they wait, offscreen too, until they are answered or the program is ended.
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

// Frame pacing for a saver's drawing thread, called after each frame: waits for the window's
// next present (the display's refresh, about 60 a second), at most 100 ms, since a hidden
// window is not presented. Returns at once with SAVERS_UNPACED=1 (benchmarks); sleeps a
// frame's time when the window has no display.
void WaitForNextFrame(HWND window);

// SAVERS_UNPACED=1: saver frames do not wait for the display (benchmarks).
bool Unpaced();
// The time of one of the display's frames, in milliseconds (1000 / its refresh rate).
int FrameIntervalMs();
// A saver finished one of its frames (WaitForNextFrame counts its own). With
// SAVERS_RUN_FRAMES=N, after the Nth the saver is asked to end, as after a key press; a run
// that judges a picture or a population so does the same work on every machine.
void CountFrame();

// A window that ends like a screen saver: SAVERS_RUN_MS and SIGTERM give it a key press
// (WM_KEYDOWN) rather than WM_CLOSE. The saver library marks its own window. A top-level saver
// window covers the screen from now on until it is destroyed: it shows what was drawn on the
// screen (GetDC(NULL)) under it, and the screen's DCs draw on it.
void SetSaverWindow(HWND window);

// The picture of the desktop at start: the screen on a display, else SAVERS_DESKTOP or a
// generated picture of the screen's size. Pixels are 0x00RRGGBB, row by row.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};
const Picture& DesktopPicture();
// The header that describes a picture as a top-down 32-bit DIB (SetDIBitsToDevice, StretchDIBits).
BITMAPINFO DibHeaderOf(const Picture& picture);
// Paints the desktop picture over what programs drew on the screen (GetDC(NULL)) while no window
// covered it: the screen as it looks with no window on it. A screen nobody drew on shows the
// picture already, and is left as it is.
void RepaintDesktop();

// What a screen saver's command line asks for: /s, /p id, /l id, /c, /c:id, /a, none (either
// case, "/" or "-"), and the Linux daemons' -root, --root, -window-id ID, --window-id ID (decimal
// or 0x-hex) and XSCREENSAVER_WINDOW.
enum class SaverMode {
  Configure,  // /c, /c:id, no switch or an unknown one
  Run,        // /s, -root, --root
  Preview,    // /p id, /l id
  Password,   // /a
  Embedded,   // -window-id ID, --window-id ID, XSCREENSAVER_WINDOW: a daemon's window to draw in
};
struct SaverCommand {
  SaverMode mode = SaverMode::Configure;
  std::optional<std::uint64_t> window;  // the preview parent, the owner or the window to draw in
  bool daemon = false;                  // a Linux daemon's switches (or its variable) started it
  bool named = false;                   // a switch named the mode (not no switch, not an unknown one)
  bool help = false;                    // --help, -h or /?
  std::string problem;                  // why the switches cannot be followed; empty when they can
};

// Reads the process's switches (and XSCREENSAVER_WINDOW); Init calls it with the program's
// arguments. A saver started by a daemon is moved into the root's system folder (Windows starts
// savers there). SIGTERM and SIGINT, caught from the program's first line
// (layer/end_signals.h), end a saver as user input does (see SaverWindowLink).
void ReadSaverCommandLine(int argc, char** argv);
// The switches read last.
const SaverCommand& SaverCommandLine();

// True when the switches name another program's window to draw in (a preview area, a daemon's
// window) and, on an X11 display, there is no such window (a wrong id, or a window that has
// gone). The saver then opens no window of its own and ends; with `program` set it says so.
bool OwnersWindowMissing(const char* program);

// A saver's answer to switches asked from a terminal: --help prints the switches on standard
// output (code 0); a long option it does not know or a window id that is no number prints the
// problem and the switches on standard error (code 2). Nullopt: the switches are the saver's to
// follow (a Windows switch it does not know configures, as on Windows).
// Needs no display, so that it answers before a display is asked for.
std::optional<int> AnswerTerminalSwitches(int argc, char** argv);

namespace detail {
class ForeignParent;
}

// A saver's window joins the saver contract for as long as this lives: it is marked as the
// saver; when the switches name a window it is put inside that window, fills it, follows its
// size and closes when it goes; and `end` is what SIGTERM, SIGINT and SAVERS_RUN_MS do (by
// default a key press). A signal that came before the window existed ends it at once.
class SaverWindowLink {
 public:
  SaverWindowLink(HWND window, std::function<void()> end = nullptr);
  SaverWindowLink(const SaverWindowLink&) = delete;
  SaverWindowLink& operator=(const SaverWindowLink&) = delete;
  ~SaverWindowLink();

  // The window lives in another program's window (a preview area, a daemon's window): that
  // program ends the saver, not input.
  bool InOwnersWindow() const { return parent_ != nullptr; }

 private:
  HWND window_;
  std::unique_ptr<detail::ForeignParent> parent_;
};

// The program's screen saver entry points.
struct SaverEntries {
  WNDPROC saverProc = nullptr;
  DLGPROC configureDialog = nullptr;
  BOOL (*registerDialogClasses)(HANDLE) = nullptr;
  void (*startup)() = nullptr;  // after the terminal's switches, before any window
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
