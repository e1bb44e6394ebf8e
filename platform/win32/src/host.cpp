// The host calls the savers make on Windows: frame pacing, frame counting and the saver window.

#define SAVERS_WIN32_BACKEND
#include "layer/host.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hidden_configure.h"
#include "layer/automation.h"
#include "layer/dialog_templates.h"
#include "layer/process.h"
#include "palette_display.h"
#include "saver_args.h"
#include "saver_state.h"
#include "win/dialog.h"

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

namespace {

HWND NamedWindow(const SaverCommand& command) {
  return command.window ? reinterpret_cast<HWND>(static_cast<ULONG_PTR>(*command.window)) : nullptr;
}

// What SAVERS_RUN_MS does to the linked saver window (the closer's thread calls it).
std::mutex endLock;
std::function<void()> saverEnd;

}  // namespace

// The switches Windows starts a saver with, read as the Linux build reads them.
const SaverCommand& SaverCommandLine() {
  static const SaverCommand command = [] {
    std::vector<std::string> args = SplitCommandLine(GetCommandLineA());
    if (!args.empty()) args.erase(args.begin());  // the program
    return detail::ParseSaverArgs(args, nullptr);
  }();
  return command;
}

bool OwnersWindowMissing(const char*) {
  const SaverCommand& command = SaverCommandLine();
  return command.mode == SaverMode::Preview && !IsWindow(NamedWindow(command));
}

namespace detail {
class ForeignParent {
 public:
  explicit ForeignParent(HWND window) : parent(window) {}
  HWND parent;
};
}  // namespace detail

// On Windows a preview is a child of the window the switches name, which the system closes
// with its parent; a full-screen saver is the saver window.
SaverWindowLink::SaverWindowLink(HWND window, std::function<void()> end) : window_(window) {
  const SaverCommand& command = SaverCommandLine();
  if (command.mode == SaverMode::Preview && IsWindow(NamedWindow(command))) {
    HWND parent = NamedWindow(command);
    parent_ = std::make_unique<detail::ForeignParent>(parent);
    SetWindowLongPtrA(window, GWL_STYLE, WS_CHILD | WS_VISIBLE);
    SetParent(window, parent);
    RECT area{};
    GetClientRect(parent, &area);
    MoveWindow(window, 0, 0, area.right, area.bottom, TRUE);
    return;
  }
  SetSaverWindow(window);
  std::lock_guard guard(endLock);
  saverEnd = std::move(end);
}

SaverWindowLink::~SaverWindowLink() {
  if (parent_ != nullptr || saverWindow.load() != window_) return;
  SetSaverWindow(nullptr);
  std::lock_guard guard(endLock);
  saverEnd = nullptr;
}

// The linked window's end, when it has one of its own; false otherwise.
static bool EndLinkedSaver() {
  std::function<void()> end;
  {
    std::lock_guard guard(endLock);
    end = saverEnd;
  }
  if (!end) return false;
  end();
  return true;
}

// The template's dialog where the program registered one; otherwise (a saver that opens a sheet
// of its own) a hidden dialog whose procedure runs at WM_INITDIALOG and is then told OK.
INT_PTR RunConfigureDialog(HWND owner, int templateId, DLGPROC proc) {
  if (resources::FindDialog(static_cast<unsigned>(templateId)))
    return SaversDialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(templateId), owner, proc, 0);
  return detail::RunHiddenConfigureDialog(owner, templateId, proc);
}

// The system repaints what a saver covered, as a window that goes away would show it.
void RepaintDesktop() { RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN); }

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
    if (host::EndLinkedSaver()) return;
    PostMessageA(saver, WM_KEYDOWN, VK_SPACE, 1);
    return;
  }
  EnumWindows(CloseTopLevel, 0);
}

}  // namespace layer::win32
