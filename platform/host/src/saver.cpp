// The screen saver library: the entry that reads the switches, the saver window and its
// default procedure, one saver per user, and the end on SIGTERM.

#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QWindow>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "host/app.h"
#include "automation_glue.h"
#include "host/classes.h"
#include "foreign_parent.h"
#include "layer/automation.h"
#include "layer/host.h"
#include "layer/paths.h"
#include "saver_args.h"
#include "host/widget.h"
#include "win/scrnsave.h"
#include "host/window.h"
#include "win/system.h"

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

INT_PTR DefaultConfigureDialog(HWND owner, int templateId, DLGPROC proc) {
  HWND dialog = CreateWindowExA(0, "#32770", "", WS_POPUP, 0, 0, 0, 0, owner, nullptr, nullptr, nullptr);
  if (dialog == nullptr || proc == nullptr) return -1;
  proc(dialog, WM_INITDIALOG, 0, 0);
  if (IsWindow(dialog)) proc(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  automation::LogUi("{\"kind\":\"dialog\",\"template\":" + std::to_string(templateId) + ",\"answer\":\"ok\"}");
  return IDOK;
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

// ---- SIGTERM: the handler only writes a byte; the window thread ends the saver. ----

int gSignalPipe[2] = {-1, -1};

void OnTerm(int) {
  const char byte = 1;
  [[maybe_unused]] const auto written = write(gSignalPipe[1], &byte, 1);
}

void EndOnSigterm(QObject* owner) {
  if (pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, owner);
  QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
    char bytes[16];
    while (read(gSignalPipe[0], bytes, sizeof bytes) > 0) {
    }
    RequestEnd();
  });
  struct sigaction action {};
  action.sa_handler = OnTerm;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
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

// Puts a window's widget inside a foreign X11 window, filling it and following its size; the
// saver ends when that window goes. Headless, or off X11 (the watcher says so), there is no such
// window and the saver keeps its own.
std::unique_ptr<ForeignParent> EmbedInto(HWND hwnd, std::uint64_t foreignId) {
  if (Headless()) return nullptr;
  auto window = Find(hwnd);
  if (!window || !window->frame) return nullptr;
  auto parent = ForeignParent::Watch(foreignId);
  if (!parent) return nullptr;
  QWindow* foreign = QWindow::fromWinId(static_cast<WId>(foreignId));
  if (foreign == nullptr) return nullptr;
  window->frame->winId();
  window->frame->windowHandle()->setParent(foreign);
  const auto fill = [hwnd](QSize size) {
    if (!size.isEmpty()) MoveWindow(hwnd, 0, 0, size.width(), size.height(), TRUE);
  };
  fill(parent->Size());
  parent->OnResize(fill);
  parent->OnGone([hwnd] { PostMessageA(hwnd, WM_CLOSE, 0, 0); });
  return parent;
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

void Show(HWND hwnd, bool fullScreen) {
  ShowWindow(hwnd, SW_SHOW);
  if (fullScreen && !Headless()) {
    if (auto window = Find(hwnd); window && window->frame) window->frame->showFullScreen();
  }
  UpdateWindow(hwnd);
}

int RunSaver(const SaverArgs& args, const SaverEntries& entries) {
  App();
  const bool single = args.mode == SaverMode::Run;
  if (single && ActivateRunningSaver()) return 0;
  RegisterSaverClass(entries.saverProc);
  QLocalServer server;
  const bool preview = args.mode == SaverMode::Preview;
  QSize size = ScreenSize();
  if (preview) size = QSize(152, 112);  // the preview area's size when there is none to fill
  HWND hwnd = MakeSaverWindow(preview, size);
  if (hwnd == nullptr) return 1;
  std::unique_ptr<ForeignParent> parent;
  if (args.window && (preview || args.mode == SaverMode::Embedded)) parent = EmbedInto(hwnd, *args.window);
  // A daemon's window that could not be used leaves a saver of its own, ended as usual.
  gSaver.ownerEnds = args.mode == SaverMode::Embedded && parent != nullptr;
  if (preview || gSaver.ownerEnds) {
    // In the preview, and in a daemon's window, only the outside ends the saver: the end request
    // closes the window.
    SetEndRequest([hwnd] { PostMessageA(hwnd, WM_CLOSE, 0, 0); });
  }
  if (single) ListenForSecondStarts(&server, hwnd);
  EndOnSigterm(&server);
  Show(hwnd, args.mode == SaverMode::Run);
  const int code = MessageLoop();
  SetEndRequest(nullptr);
  return code;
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
  return detail::DefaultConfigureDialog(owner, templateId, proc);
}

int RunScreenSaver(int argc, char** argv, const SaverEntries& entries) {
  using namespace detail;
  Init(argc, argv);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const SaverArgs parsed = ParseSaverArgs(args, std::getenv("XSCREENSAVER_WINDOW"));
  switch (parsed.mode) {
    case SaverMode::Password: return 0;
    case SaverMode::Configure: {
      App();
      HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetModuleHandleA(nullptr));
      if (entries.registerDialogClasses != nullptr && !entries.registerDialogClasses(instance)) return 1;
      const INT_PTR result = RunConfigureDialog(GetForegroundWindow(), DLG_SCRNSAVECONFIGURE, entries.configureDialog);
      return result < 0 ? 1 : 0;
    }
    default: return RunSaver(parsed, entries);
  }
}

}  // namespace layer::host

using namespace layer::host::detail;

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
        if (LOWORD(wParam) == FALSE) CloseSaver(hWnd);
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
