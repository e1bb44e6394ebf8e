#include "tscrnsav.h"

#include <algorithm>
#include <cstring>

#include "layer/display.h"
#include "layer/host.h"
#include "owl/dc.h"
#include "win/system.h"

// ---- TScrnSavWindow ----

TScrnSavWindow::TScrnSavWindow(TWindow* parent, const char* title, TModule* module)
    : TFrameWindow(parent, title, nullptr, false, module) {
  ShowCursor(FALSE);
  Attr.Style = WS_POPUP;
  Attr.X = Attr.Y = Attr.W = Attr.H = 0;
}

TScrnSavWindow::~TScrnSavWindow() { ShowCursor(TRUE); }

const char* TScrnSavWindow::GetClassNameA() { return "OWLScreenSaverClass"; }

void TScrnSavWindow::GetWindowClass(WNDCLASSA& wndClass) {
  TFrameWindow::GetWindowClass(wndClass);
  wndClass.hIcon = nullptr;
  wndClass.style |= CS_SAVEBITS;
  wndClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

void TScrnSavWindow::SetupWindow() {
  TFrameWindow::SetupWindow();
  POINT cursor{};
  GetCursorPos(&cursor);
  LastMousePos = cursor;
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  MoveWindow(TRect(desktop), true);
  // In the window the switches name, if any. As the saver's window it covers the screen: it
  // shows what is on the screen, and whatever is drawn on the screen from now on lands in it.
  // The end request of automation and the end signals reach it as input.
  Link = std::make_unique<layer::host::SaverWindowLink>(GetHandle(), [this] { EndByInput(); });
}

void TScrnSavWindow::CleanupWindow() {
  // The window no longer covers the screen, which shows the desktop as it was again.
  RestoreDesktop();
  Link.reset();
  TFrameWindow::CleanupWindow();
}

void TScrnSavWindow::EndByInput() {
  if (EndedByInput) return;
  EndedByInput = true;
  PostMessage(WM_CLOSE);
}

void TScrnSavWindow::EndRun() {
  Ending = true;
  PostMessage(WM_CLOSE);
}

void TScrnSavWindow::EndByUserInput() {
  if (Link && Link->InOwnersWindow()) return;
  EndByInput();
}

void TScrnSavWindow::EvMouseMove(UINT, const TPoint& point) {
  if (point != LastMousePos) EndByUserInput();
}
void TScrnSavWindow::EvLButtonDown(UINT, const TPoint&) { EndByUserInput(); }
void TScrnSavWindow::EvRButtonDown(UINT, const TPoint&) { EndByUserInput(); }
void TScrnSavWindow::EvMButtonDown(UINT, const TPoint&) { EndByUserInput(); }
void TScrnSavWindow::EvKeyDown(UINT, UINT, UINT) { EndByUserInput(); }
void TScrnSavWindow::EvSysKeyDown(UINT, UINT, UINT) { EndByUserInput(); }

void TScrnSavWindow::EvActivate(UINT active, bool, HWND) {
  if (active == WA_INACTIVE) EndByUserInput();
}

void TScrnSavWindow::EvActivateApp(bool active, DWORD) {
  if (!active) EndByUserInput();
}

void TScrnSavWindow::EvSysCommand(UINT cmdType, const TPoint&) {
  // A second saver start while this one runs is swallowed.
  if ((cmdType & 0xFFF0) == SC_SCREENSAVE) return;
  DefaultProcessing();
}

// ---- TScrnSavApp ----

TScrnSavApp::TScrnSavApp(const char* name) : TApplication(name) {}

int TScrnSavApp::Run() {
  // Only "/c" (with the owner after a colon, or not) configures; any other command line runs
  // the saver, in the window it names if it names one.
  const layer::host::SaverCommand& command = layer::host::SaverCommandLine();
  if (command.mode == layer::host::SaverMode::Configure && command.named) {
    ConfigMode = true;
    InitConfigDialog();
    if (ConfigDialog != nullptr) {
      ConfigDialog->Execute();
      delete ConfigDialog;
      ConfigDialog = nullptr;
    }
    return 0;
  }
  ConfigMode = false;
  // A wrong window to draw in is an error at the first run; at a later one (a restart) the
  // window's owner has closed it, which ends the saver.
  static int runs = 0;
  const bool first = runs++ == 0;
  if (layer::host::OwnersWindowMissing(first ? "ZoikSaver" : nullptr)) {
    NoWindow = true;
    return first ? 1 : 0;
  }
  return TApplication::Run();
}

void TScrnSavApp::InitMainWindow() {
  ConfigMode = false;
  InitScrnSavWindow();
  if (ScrnSavWindow != nullptr) SetMainWindow(ScrnSavWindow);
  LastTick = GetTickCount();
}

void TScrnSavApp::InitScrnSavWindow() { ScrnSavWindow = new TScrnSavWindow(nullptr, nullptr, nullptr); }

// The designed loop steps on every idle pass (speed 2) or at most every 11 ms (speed 1) or
// 51 ms (slower), which keeps a core busy. Paced, as the other savers are, the loop rests
// between frames: a timer wakes it once a frame, and the frame's steps run in one batch.
// Speed 2 makes a step per 500 pixels of the screen (as many as the first population has
// Zoiklings, so each moves about once a frame) every sixth frame of the display, 10 times a
// second at 60 Hz: a Zoikling crawls 10 pixels a second, and the screen, whose changes are
// spread all over it, is presented 10 times a second.
// Speed 1 makes one step every display frame (60 a second, against at most 91); any other
// speed one step in three (20 a second, as one per 51 ms). SAVERS_UNPACED=1 runs the designed
// loop.
namespace {
constexpr int kFastFrameEvery = 6;  // speed 2 takes every sixth frame of the display
}  // namespace

bool TScrnSavApp::IdleAction(long) {
  if (ConfigMode) return false;
  if (layer::host::Unpaced()) {
    const DWORD elapsed = GetTickCount() - LastTick;
    if (Speed == 2 || (Speed == 1 && elapsed > 10) || elapsed > 50) {
      if (ScrnSavWindow != nullptr) ScrnSavWindow->AnimateScreen();
      LastTick = GetTickCount();
    }
    return true;
  }
  const int frameMs = layer::host::FrameIntervalMs() * (Speed == 2 ? kFastFrameEvery : 1);
  if (FrameTimer == 0) FrameTimer = SetTimer(nullptr, 0, static_cast<UINT>(frameMs), nullptr);
  const DWORD now = GetTickCount();
  // Woken by something else (input, a paint) before the frame is due: the timer wakes it again.
  if (now - LastTick + 1 < static_cast<DWORD>(frameMs)) return false;
  LastTick = now;
  RunFrame();
  return false;
}

int TScrnSavApp::StepsThisFrame() const {
  if (Speed == 2) return std::max(1, GetSystemMetrics(SM_CXSCREEN) * GetSystemMetrics(SM_CYSCREEN) / 500);
  if (Speed == 1) return 1;
  return Frames % 3 == 0 ? 1 : 0;
}

void TScrnSavApp::RunFrame() {
  const int steps = StepsThisFrame();
  ++Frames;
  if (ScrnSavWindow != nullptr && steps > 0) {
    // One lock for the frame's hundreds of small drawing calls instead of one a call.
    layer::gfx::DrawingBatch batch(ScrnSavWindow->FrameDc());
    // A step that ended the run (everyone dormant) is the last one, as it is in the designed
    // loop, which takes the close at its next pass.
    for (int i = 0; i < steps && !ScrnSavWindow->RunEnding(); ++i) ScrnSavWindow->AnimateScreen();
  }
  layer::host::CountFrame();
}

TScrnSavApp::~TScrnSavApp() {
  if (FrameTimer != 0) KillTimer(nullptr, FrameTimer);
}
