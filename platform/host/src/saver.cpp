// The screen saver library: the entry that reads the switches, the saver window and its
// default procedure, and one saver per user.

#include <unistd.h>

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "hidden_configure.h"
#include "host/app.h"
#include "host/classes.h"
#include "host/widget.h"
#include "host/window.h"
#include "layer/automation.h"
#include "layer/end_signals.h"
#include "layer/host.h"
#include "layer/paths.h"
#include "layer/threads.h"
#include "menus.h"
#include "saver_args.h"
#include "win/scrnsave.h"
#include "win/system.h"
#include "window_automation.h"

namespace layer::host::detail {
namespace {

// How far the mouse may move before the saver ends: a nudge of the desk is not a user.
constexpr int kMouseSlack = 2;

struct SaverState {
  bool preview = false;
  bool ownerEnds = false;  // in another program's window: that program ends the saver, not input
  bool havePoint = false;
  POINT point{};
  bool closing = false;
};
SaverState gSaver;

ConfigureDialogRunner& Runner() {
  static auto* runner = new ConfigureDialogRunner;
  return *runner;
}

void CloseSaver(HWND hwnd) {
  if (gSaver.closing || gSaver.ownerEnds) return;
  gSaver.closing = true;
  PostMessageA(hwnd, WM_CLOSE, 0, 0);
}

// ---- One saver per user and root: a second /s brings the first forward and ends. ----

QString InstanceName() {
  const std::string root = layer::Root().string();
  return QString("savers-saver-%1-%2").arg(getuid()).arg(qHash(QString::fromStdString(root)), 0, 16);
}

bool ActivateRunningSaver() {
  QLocalSocket socket;
  socket.connectToServer(InstanceName());
  if (!socket.waitForConnected(500)) return false;
  socket.write("activate\n");
  socket.waitForBytesWritten(500);
  socket.disconnectFromServer();
  return true;
}

void ListenForSecondStarts(QLocalServer* server, HWND saver) {
  QLocalServer::removeServer(InstanceName());
  if (!server->listen(InstanceName())) return;
  QObject::connect(server, &QLocalServer::newConnection, server, [server, saver] {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      SetForegroundWindow(saver);
    }
  });
}

void RegisterSaverClass(WNDPROC proc) {
  WindowClass cls;
  cls.name = SCREENSAVER_CLASS;
  cls.style = CS_VREDRAW | CS_HREDRAW | CS_SAVEBITS | CS_DBLCLKS;
  cls.proc = proc;
  cls.icon = LoadIconA(reinterpret_cast<HINSTANCE>(GetModuleHandleA(nullptr)), MAKEINTRESOURCEA(ID_APP));
  cls.background = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  AddSystemClass(std::move(cls));
}

int MessageLoop() {
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}

HWND MakeSaverWindow(bool preview, QSize size) {
  gSaver = SaverState{};
  gSaver.preview = preview;
  const DWORD exStyle = preview ? 0 : WS_EX_TOPMOST;
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetModuleHandleA(nullptr));
  HWND hwnd = CreateWindowExA(exStyle, SCREENSAVER_CLASS, preview ? "Preview" : "Screen Saver", WS_POPUP, 0, 0,
                              size.width(), size.height(), nullptr, nullptr, instance, nullptr);
  if (hwnd != nullptr) SetSaverWindow(hwnd);
  return hwnd;
}

// A saver run in a window of its own is shown full screen (its window link says so).
void Show(HWND hwnd) {
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
}

int RunSaver(const SaverCommand& args, const SaverEntries& entries) {
  App();
  if (OwnersWindowMissing(program_invocation_short_name)) return 1;
  const bool single = args.mode == SaverMode::Run;
  if (single && ActivateRunningSaver()) return 0;
  RegisterSaverClass(entries.saverProc);
  QLocalServer server;
  const bool preview = args.mode == SaverMode::Preview;
  QSize size = ScreenSize();
  if (preview) size = QSize(152, 112);  // the preview area's size when there is none to fill
  HWND hwnd = MakeSaverWindow(preview, size);
  if (hwnd == nullptr) return 1;
  // In the preview, and in a daemon's window, only the outside ends the saver: its end request
  // closes the window. A daemon ends its saver when the user comes back, so there the program
  // first hears the key press that ends it full screen (and saves what it keeps at its end); the
  // key alone does not close a window its owner ends. A daemon's window that could not be used
  // leaves a saver of its own, ended as usual (by a key press).
  std::function<void()> end;
  if (preview) {
    end = [hwnd] { PostMessageA(hwnd, WM_CLOSE, 0, 0); };
  } else if (args.mode == SaverMode::Embedded) {
    end = [hwnd] {
      PostMessageA(hwnd, WM_KEYDOWN, VK_SPACE, 1 | (0x39 << 16));
      PostMessageA(hwnd, WM_CLOSE, 0, 0);
    };
  }
  SaverWindowLink link(hwnd, std::move(end));
  gSaver.ownerEnds = args.mode == SaverMode::Embedded && link.InOwnersWindow();
  if (args.mode == SaverMode::Embedded && !link.InOwnersWindow()) SetEndRequest(nullptr);
  if (single) ListenForSecondStarts(&server, hwnd);
  Show(hwnd);
  return MessageLoop();
}

}  // namespace

void ResetSaverForTesting(bool preview) {
  gSaver = SaverState{};
  gSaver.preview = preview;
}

}  // namespace layer::host::detail

namespace layer::host {

void SetConfigureDialogRunner(ConfigureDialogRunner runner) { detail::Runner() = std::move(runner); }

INT_PTR RunConfigureDialog(HWND owner, int templateId, DLGPROC proc) {
  if (detail::Runner()) return detail::Runner()(owner, templateId, proc);
  return detail::RunHiddenConfigureDialog(owner, templateId, proc);
}

int RunScreenSaver(int argc, char** argv, const SaverEntries& entries) {
  using namespace detail;
  if (const auto answered = AnswerTerminalSwitches(argc, argv)) return *answered;
  StartWindowProgram();
  if (entries.startup != nullptr) entries.startup();
  Init(argc, argv);
  const SaverCommand& command = SaverCommandLine();
  switch (command.mode) {
    case SaverMode::Password: return 0;
    case SaverMode::Configure: {
      App();
      HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetModuleHandleA(nullptr));
      if (entries.registerDialogClasses != nullptr && !entries.registerDialogClasses(instance)) return 1;
      const INT_PTR result = RunConfigureDialog(GetForegroundWindow(), DLG_SCRNSAVECONFIGURE, entries.configureDialog);
      return result < 0 ? 1 : 0;
    }
    default: {
      const int code = RunSaver(command, entries);
      // A worker the program terminated inside a long step may still run: the process ends
      // now, without the teardown that could free what it uses.
      if (layer::ThreadsAbandoned()) layer::EndProcess(code);
      return code;
    }
  }
}

}  // namespace layer::host

using namespace layer::host::detail;

namespace {

// The saver window is disabled under a modal dialog it owns; a pop-up menu or another of the
// process's windows may be the active one.
bool OwnWindowTookActivation(HWND saver) {
  if (!IsWindowEnabled(saver) || PopupMenuOpen() || QApplication::activeModalWidget() != nullptr ||
      QApplication::activePopupWidget() != nullptr)
    return true;
  const QWidget* active = QApplication::activeWindow();
  const auto window = Find(saver);
  const QWidget* mine = window && window->client ? window->client->window() : nullptr;
  return active != nullptr && active != mine;
}

}  // namespace

LRESULT WINAPI DefScreenSaverProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!gSaver.preview) {
    switch (msg) {
      case WM_SETCURSOR: SetCursor(nullptr); return TRUE;
      case WM_MOUSEMOVE: {
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (!gSaver.havePoint) {
          gSaver.havePoint = true;
          gSaver.point = p;
        } else if (std::abs(p.x - gSaver.point.x) > kMouseSlack || std::abs(p.y - gSaver.point.y) > kMouseSlack) {
          CloseSaver(hWnd);
        }
        return 0;
      }
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: CloseSaver(hWnd); return 0;
      case WM_ACTIVATE:
      case WM_ACTIVATEAPP:
        // A dialog or menu the saver opened itself takes the activation: not user input.
        if (LOWORD(wParam) == FALSE && !OwnWindowTookActivation(hWnd)) CloseSaver(hWnd);
        break;
      case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_CLOSE) return FALSE;
        break;
      default: break;
    }
  }
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hWnd, msg, wParam, lParam);
}
