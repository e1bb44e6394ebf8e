/*
 * Binds C++ objects to window handles and turns raw messages into virtual calls. Create passes the
 * object through CreateWindowExA; StdWndProc stores it in the window's user data at WM_NCCREATE
 * and from then on forwards messages to WindowProc. WindowProc records the message in Current,
 * which DefaultProcessing reads back, so a handler can ask for default treatment without having
 * the raw parameters. The link ends at WM_NCDESTROY, when the handle is cleared.
 */
#include "owl/window.h"

#include <string>

#include "layer/host.h"
#include "owl/applicat.h"
#include "win/process.h"
#include "win/system.h"

// ---- TModule ----

TModule::TModule(const char* name)
    : Name(name != nullptr ? name : ""), Instance(reinterpret_cast<HINSTANCE>(GetModuleHandleA(nullptr))) {}

// ---- TWindow ----

TWindow::TWindow(TWindow* parent, const char* title, TModule* module)
    : Parent(parent), Title(title != nullptr ? title : ""), Module(module) {}

// Messages sent during this call reach TWindow's own handlers, because the derived part is already
// gone; a class whose CleanupWindow override must run needs Destroy called earlier.
TWindow::~TWindow() {
  if (Handle != nullptr && IsWindow(Handle)) DestroyWindow(Handle);
  Handle = nullptr;
}

TApplication* TWindow::GetApplication() const { return TApplication::Current(); }

const char* TWindow::GetClassNameA() { return "OWLWindow"; }

void TWindow::GetWindowClass(WNDCLASSA& wndClass) {
  wndClass = WNDCLASSA{};
  wndClass.style = CS_DBLCLKS;
  wndClass.lpfnWndProc = StdWndProc;
  wndClass.hInstance =
      Module != nullptr ? Module->GetInstance() : reinterpret_cast<HINSTANCE>(GetModuleHandleA(nullptr));
  wndClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wndClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
  wndClass.lpszClassName = GetClassNameA();
}

// Calling it again while the window exists returns true without repeating SetupWindow.
bool TWindow::Create() {
  if (Handle != nullptr) return true;
  const char* className = GetClassNameA();
  HINSTANCE instance =
      Module != nullptr ? Module->GetInstance() : reinterpret_cast<HINSTANCE>(GetModuleHandleA(nullptr));
  WNDCLASSA existing{};
  // The class is registered once per name and instance, so later windows with the same name reuse
  // the first one's style, cursor and brush.
  if (!GetClassInfoA(instance, className, &existing)) {
    WNDCLASSA wndClass{};
    GetWindowClass(wndClass);
    // Set again after the virtual call: an override may change the look, but messages must still
    // enter through StdWndProc and the name must match the one created below.
    wndClass.lpfnWndProc = StdWndProc;
    wndClass.lpszClassName = className;
    if (RegisterClassA(&wndClass) == 0) return false;
  }
  HWND parent = Parent != nullptr ? Parent->GetHandle() : nullptr;
  HWND made = CreateWindowExA(Attr.ExStyle, className, Title.c_str(), Attr.Style, Attr.X, Attr.Y, Attr.W, Attr.H,
                              parent, nullptr, instance, this);
  if (made == nullptr) return false;
  Handle = made;
  SetupWindow();
  return true;
}

// Handle is not cleared here; StdWndProc does that when WM_NCDESTROY arrives. The argument is
// ignored.
void TWindow::Destroy(int) {
  if (Handle != nullptr && IsWindow(Handle)) DestroyWindow(Handle);
}

bool TWindow::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  return ::PostMessageA(Handle, msg, wParam, lParam) != FALSE;
}

LRESULT TWindow::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  return ::SendMessageA(Handle, msg, wParam, lParam);
}

bool TWindow::MoveWindow(const TRect& rect, bool repaint) {
  // Converts corners to a size: (10,20,110,70) becomes position 10,20 with width 100 and height
  // 50.
  return ::MoveWindow(Handle, rect.left, rect.top, rect.Width(), rect.Height(), repaint ? TRUE : FALSE) != FALSE;
}

bool TWindow::ShowWindow(int cmdShow) { return ::ShowWindow(Handle, cmdShow) != FALSE; }

LRESULT TWindow::DefaultProcessing() { return DefWindowProcA(Handle, Current.msg, Current.wParam, Current.lParam); }

void TWindow::SetupWindow() {}
void TWindow::CleanupWindow() {}

void TWindow::EvMouseMove(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvLButtonDown(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvRButtonDown(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvMButtonDown(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvKeyDown(UINT, UINT, UINT) { DefaultProcessing(); }
void TWindow::EvSysKeyDown(UINT, UINT, UINT) { DefaultProcessing(); }
void TWindow::EvActivate(UINT, bool, HWND) { DefaultProcessing(); }
void TWindow::EvActivateApp(bool, DWORD) { DefaultProcessing(); }
void TWindow::EvSysCommand(UINT, const TPoint&) { DefaultProcessing(); }
// A refusal simply does nothing; DefaultProcessing would not do here, since DefWindowProcA
// destroys the window on WM_CLOSE.
void TWindow::EvClose() {
  if (CanClose()) Destroy();
}

LRESULT TWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Handlers can re-enter this method, for example through SendMessage or Destroy. Restoring the
  // outer message afterwards keeps a later DefaultProcessing in the outer handler from acting on
  // the inner one.
  const auto saved = Current;
  Current = {msg, wParam, lParam};
  LRESULT result = 0;
  // The halves are read as signed, so a low word of 0xFFFF gives x = -1, as happens left of the
  // origin.
  const TPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  const auto keys = static_cast<UINT>(wParam);
  switch (msg) {
    case WM_MOUSEMOVE: EvMouseMove(keys, point); break;
    case WM_LBUTTONDOWN: EvLButtonDown(keys, point); break;
    case WM_RBUTTONDOWN: EvRButtonDown(keys, point); break;
    case WM_MBUTTONDOWN: EvMButtonDown(keys, point); break;
    case WM_KEYDOWN:
      // An lParam of 0x001E0001 gives repeat count 1 and flags 0x001E.
      EvKeyDown(keys, LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
      break;
    case WM_SYSKEYDOWN:
      EvSysKeyDown(keys, LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
      break;
    case WM_ACTIVATE: EvActivate(LOWORD(wParam), HIWORD(wParam) != 0, reinterpret_cast<HWND>(lParam)); break;
    case WM_ACTIVATEAPP: EvActivateApp(wParam != 0, static_cast<DWORD>(lParam)); break;
    case WM_SYSCOMMAND: EvSysCommand(keys, point); break;
    case WM_CLOSE: EvClose(); break;
    case WM_DESTROY: {
      CleanupWindow();
      TApplication* app = GetApplication();
      // Only the main window's destruction ends the message loop.
      if (app != nullptr && app->GetMainWindow() == this) PostQuitMessage(0);
      result = DefaultProcessing();
      break;
    }
    default: result = DefaultProcessing(); break;
  }
  // Writes to the object after the handler returns, so a handler must not delete its own window
  // object.
  Current = saved;
  return result;
}

LRESULT CALLBACK TWindow::StdWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    auto* window = static_cast<TWindow*>(create->lpCreateParams);
    SetWindowLongA(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(window));
    // Stored before CreateWindowExA returns, so that DefaultProcessing has a valid handle during
    // the creation messages.
    if (window != nullptr) window->Handle = hwnd;
  }
  auto* window = reinterpret_cast<TWindow*>(GetWindowLongA(hwnd, GWL_USERDATA));
  // Messages that arrive before WM_NCCREATE have no object yet.
  if (window == nullptr) return DefWindowProcA(hwnd, msg, wParam, lParam);
  const LRESULT result = window->WindowProc(msg, wParam, lParam);
  // Last message of a window: the link is cut only after WindowProc has handled it, as that still
  // needs Handle.
  if (msg == WM_NCDESTROY) {
    SetWindowLongA(hwnd, GWL_USERDATA, 0);
    window->Handle = nullptr;
  }
  return result;
}

// ---- TFrameWindow ----

TFrameWindow::TFrameWindow(TWindow* parent, const char* title, TWindow* clientWnd, bool shrinkToClient, TModule* module)
    : TWindow(parent, title, module), ClientWnd(clientWnd), ShrinkToClient(shrinkToClient) {
  // Replaces the child style and zero size from TWindowAttr, letting the system place the frame;
  // callers may change Attr until Create reads it.
  Attr.Style = WS_OVERLAPPEDWINDOW;
  Attr.X = Attr.Y = Attr.W = Attr.H = CW_USEDEFAULT;
}

// ---- TDialog ----

TDialog::TDialog(TWindow* parent, int resId, TModule* module) : TWindow(parent, nullptr, module), ResId(resId) {}

// FALSE reports each message as unhandled, leaving it to the dialog's default processing.
INT_PTR CALLBACK TDialog::DlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

int TDialog::Execute() {
  // Null when there is no parent or its window has not been created.
  HWND owner = Parent != nullptr ? Parent->GetHandle() : nullptr;
  return static_cast<int>(layer::host::RunConfigureDialog(owner, ResId, DlgProc));
}
