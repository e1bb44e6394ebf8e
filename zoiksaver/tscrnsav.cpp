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
  // The window shows what is on the screen, and whatever is drawn on the screen from now on
  // lands in it. The end request of automation reaches it as a key press.
  CoverScreen(GetHandle());
  layer::host::SetSaverWindow(GetHandle());
}

void TScrnSavWindow::CleanupWindow() {
  UncoverScreen(GetHandle());
  TFrameWindow::CleanupWindow();
}

void TScrnSavWindow::EndByInput() {
  EndedByInput = true;
  PostMessage(WM_CLOSE);
}

void TScrnSavWindow::EvMouseMove(UINT, const TPoint& point) {
  if (point != LastMousePos) EndByInput();
}
void TScrnSavWindow::EvLButtonDown(UINT, const TPoint&) { EndByInput(); }
void TScrnSavWindow::EvRButtonDown(UINT, const TPoint&) { EndByInput(); }
void TScrnSavWindow::EvMButtonDown(UINT, const TPoint&) { EndByInput(); }
void TScrnSavWindow::EvKeyDown(UINT, UINT, UINT) { EndByInput(); }
void TScrnSavWindow::EvSysKeyDown(UINT, UINT, UINT) { EndByInput(); }

void TScrnSavWindow::EvActivate(UINT active, bool, HWND) {
  if (active == WA_INACTIVE) EndByInput();
}

void TScrnSavWindow::EvActivateApp(bool active, DWORD) {
  if (!active) EndByInput();
}

void TScrnSavWindow::EvSysCommand(UINT cmdType, const TPoint&) {
  // A second saver start while this one runs is swallowed.
  if ((cmdType & 0xFFF0) == SC_SCREENSAVE) return;
  DefaultProcessing();
}

// ---- TScrnSavApp ----

TScrnSavApp::TScrnSavApp(const char* name) : TApplication(name) {}

namespace {

// "/c" or "-c" asks for the configuration; the shell also passes the owner after a colon
// ("/c:1234").
bool IsConfigureLine(const std::string& line) {
  if (line.size() < 2 || (line[0] != '/' && line[0] != '-') || (line[1] != 'c' && line[1] != 'C')) return false;
  return line.size() == 2 || line[2] == ':';
}

}  // namespace

int TScrnSavApp::Run() {
  if (IsConfigureLine(GetCmdLine())) {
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
