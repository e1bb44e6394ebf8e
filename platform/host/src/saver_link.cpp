// The saver contract shared by the host's savers and the class library's: the switches read
// once per process, the daemon's start folder, SIGTERM and SIGINT as the user's end, and a
// saver window put into the window the switches name.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "desktop_source.h"
#include "end_signals.h"
#include "foreign_parent.h"
#include "host/app.h"
#include "host/widget.h"
#include "host/window.h"
#include "layer/host.h"
#include "saver_args.h"
#include "win/files.h"
#include "win/system.h"
#include "window_automation.h"

namespace layer::host::detail {
namespace {

SaverCommand& Command() {
  static SaverCommand command;
  return command;
}

// Windows starts a saver in its system folder; files a saver keeps in its current folder stay
// in the root rather than in the home folder a daemon starts it in.
void EnterSystemFolder() {
  char folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryA(folder, sizeof folder);
  if (length == 0 || length >= sizeof folder) return;
  CreateDirectoryA(folder, nullptr);
  if (!SetCurrentDirectoryA(folder)) std::fprintf(stderr, "savers: cannot enter the system folder %s\n", folder);
}

// The switches name another program's window to draw in (a preview area, a daemon's window).
bool NamesWindow(const SaverCommand& command) {
  return (command.mode == SaverMode::Preview || command.mode == SaverMode::Embedded) && command.window.has_value();
}

// ... on an X11 display, where such a window can be looked for (headless there is none).
bool NamesWindowOnX11(const SaverCommand& command) {
  if (!NamesWindow(command)) return false;
  App();
  return !Headless() && QGuiApplication::platformName() == QLatin1String("xcb");
}

// Puts a window's widget inside a foreign X11 window, filling it and following its size; the
// saver ends through its end request when that window goes. Headless, or off X11 (the watcher
// says so), there is no such window and the saver keeps its own.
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
  // The window going is the owner's end of the saver, as its signal is.
  parent->OnGone([] { RequestEnd(); });
  return parent;
}

}  // namespace

}  // namespace layer::host::detail

namespace layer::host {

void ReadSaverCommandLine(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  using namespace detail;
  Command() = ParseSaverArgs(args, std::getenv("XSCREENSAVER_WINDOW"));
  const SaverCommand& command = Command();
  if (command.named && (command.mode == SaverMode::Configure || command.mode == SaverMode::Password)) return;
  if (command.daemon) EnterSystemFolder();
  if (command.mode == SaverMode::Embedded) UseDaemonSnapshot(*command.window);
}

const SaverCommand& SaverCommandLine() { return detail::Command(); }

std::optional<int> AnswerTerminalSwitches(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const SaverCommand command = detail::ParseSaverArgs(args, std::getenv("XSCREENSAVER_WINDOW"));
  if (!command.help && command.problem.empty()) return std::nullopt;
  std::string program = argc > 0 && argv[0] != nullptr ? argv[0] : "saver";
  if (const auto slash = program.rfind('/'); slash != std::string::npos) program.erase(0, slash + 1);
  const std::string usage = "usage: " + program +
                            " [/s | /c | /p ID | /a | -root | -window-id ID]\n"
                            "  /s             run full screen\n"
                            "  /c             show the settings (also with no switch)\n"
                            "  /p ID          preview inside the window ID\n"
                            "  /a             change the password (nothing to change here)\n"
                            "  -root          run full screen, as a screen saver daemon starts it\n"
                            "  -window-id ID  draw inside the window ID (decimal or 0x hex), as a daemon's\n"
                            "                 preview starts it; XSCREENSAVER_WINDOW names it too\n";
  if (command.help) {
    std::fputs(usage.c_str(), stdout);
    return 0;
  }
  std::fprintf(stderr, "%s: %s\n%s", program.c_str(), command.problem.c_str(), usage.c_str());
  return 2;
}

bool OwnersWindowMissing(const char* program) {
  using namespace detail;
  const SaverCommand& command = Command();
  if (!NamesWindowOnX11(command)) return false;
  if (ForeignParent::Watch(*command.window)) return false;
  if (program == nullptr) return true;
  std::fprintf(stderr, "%s: there is no window 0x%llx to draw in\n", program,
               static_cast<unsigned long long>(*command.window));
  return true;
}

SaverWindowLink::SaverWindowLink(HWND window, std::function<void()> end) : window_(window) {
  using namespace detail;
  const SaverCommand& command = Command();
  if (NamesWindow(command)) parent_ = EmbedInto(window, *command.window);
  // The owner's window went between the start and now (a preview closed as the saver
  // restarts): this window is never shown, and the saver ends.
  const bool ownerGone = !parent_ && NamesWindowOnX11(command);
  if (ownerGone) {
    if (auto w = Find(window)) w->ownerGone = true;
  }
  // A saver run in a window of its own covers the screen: full screen, above every panel.
  if (command.mode == SaverMode::Run) {
    if (auto w = Find(window)) w->fullScreen = true;
  }
  // Marked once it has its size: it takes over the screen's picture.
  SetSaverWindow(window);
  SetEndRequest(std::move(end));
  ListenForEndSignals();
  if (ownerGone)
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { RequestEnd(); }, Qt::QueuedConnection);
}

SaverWindowLink::~SaverWindowLink() {
  detail::SetEndRequest(nullptr);
  // Taken out of the owner's window, the toolkit puts a window under the screen's root: hidden
  // first, it never shows there.
  if (parent_) {
    if (auto w = detail::Find(window_); w && w->frame) w->frame->hide();
  }
}

}  // namespace layer::host
