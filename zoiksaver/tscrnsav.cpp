#include "tscrnsav.h"

#include <cstring>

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
  return TApplication::Run();
}

void TScrnSavApp::InitMainWindow() {
  ConfigMode = false;
  InitScrnSavWindow();
  if (ScrnSavWindow != nullptr) SetMainWindow(ScrnSavWindow);
  LastTick = GetTickCount();
}

void TScrnSavApp::InitScrnSavWindow() { ScrnSavWindow = new TScrnSavWindow(nullptr, nullptr, nullptr); }

bool TScrnSavApp::IdleAction(long) {
  if (ConfigMode) return false;
  const DWORD elapsed = GetTickCount() - LastTick;
  if (Speed == 2 || (Speed == 1 && elapsed > 10) || elapsed > 50) {
    if (ScrnSavWindow != nullptr) ScrnSavWindow->AnimateScreen();
    LastTick = GetTickCount();
  }
  return true;
}
