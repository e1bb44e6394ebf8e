#include "host/app.h"

#include <unistd.h>

#include <QApplication>
#include <QScreen>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "end_signals.h"
#include "host/window.h"
#include "layer/automation.h"
#include "layer/display_modes.h"
#include "layer/end_signals.h"
#include "layer/host.h"

namespace layer::host::detail {
namespace {

int gArgc = 1;
char gProgram[] = "savers";
char* gDefaultArgv[] = {gProgram, nullptr};
char** gArgv = gDefaultArgv;

std::once_flag gPlatformOnce;

// The toolkit's notes about a session it runs in without harm (no runtime folder of the
// session, no sound server) are no news to the person at the terminal; everything else it
// says is passed on.
QtMessageHandler gToolkitHandler = nullptr;
void QuietToolkit(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  static const char* const kHarmless[] = {"QStandardPaths: XDG_RUNTIME_DIR not set",
                                          "QStandardPaths: runtime directory", "pa_context_connect() failed",
                                          "PulseAudioService: pa_context_connect() failed"};
  if (type == QtWarningMsg || type == QtInfoMsg || type == QtDebugMsg)
    for (const char* harmless : kHarmless)
      if (message.contains(QLatin1String(harmless))) return;
  if (gToolkitHandler != nullptr) gToolkitHandler(type, context, message);
}

void ChoosePlatform() {
  gToolkitHandler = qInstallMessageHandler(QuietToolkit);
  if (std::getenv("QT_QPA_PLATFORM") != nullptr) return;
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

}  // namespace

namespace {
// Text measured or the screen asked for before the first window start the widget application,
// not a plain one. Only the main thread may start it; elsewhere the asker keeps its defaults.
[[maybe_unused]] const bool gToolkitStarterInstalled = (gfx::SetToolkitStarter([] {
                                                          if (gettid() == getpid()) App();
                                                        }),
                                                        true);
}  // namespace

QApplication& App() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
  if (QCoreApplication::instance() != nullptr) {
    // Something made a plain toolkit application first (text measured before any window); a
    // second one cannot be made, and windows need the widget kind.
    std::fprintf(stderr,
                 "savers: the toolkit was started without widgets before the first window; the program ends.\n");
    std::abort();
  }
  std::call_once(gPlatformOnce, ChoosePlatform);
  // Lives until the process ends: windows and boxes may be made at any point of a program.
  static QApplication* app = [] {
    CatchEndSignals();
    auto* created = new QApplication(gArgc, gArgv);
    ListenForEndSignals();
    const QSize screen = ScreenSize();
    gfx::SetScreen(screen.width(), screen.height(), CurrentDisplayKind());
    // A mode change reaches every top-level window, as Windows broadcasts it.
    sys::SetDisplayChangeListener([](DWORD bits, DWORD width, DWORD height) {
      // The screen's size on every DC follows the mode.
      gfx::SetScreen(static_cast<int>(width), static_cast<int>(height), CurrentDisplayKind());
      const LPARAM size = MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height));
      for (const auto& window : AllWindows()) {
        if (window->parent != nullptr) continue;
        if (OnGuiThread())
          SendMessageA(window->handle, WM_DISPLAYCHANGE, bits, size);
        else
          PostMessageA(window->handle, WM_DISPLAYCHANGE, bits, size);
      }
    });
    return created;
  }();
  return *app;
}

bool HaveApp() { return QCoreApplication::instance() != nullptr; }

bool OnGuiThread() { return HaveApp() && QThread::currentThread() == QCoreApplication::instance()->thread(); }

bool Headless() {
  if (HaveApp()) return QGuiApplication::platformName() == "offscreen" || QGuiApplication::primaryScreen() == nullptr;
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr) return std::string_view(platform) == "offscreen";
  return std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
}

QSize ScreenSize() {
  if (auto spec = automation::Var("SAVERS_SCREEN")) {
    int w = 0, h = 0;
    if (std::sscanf(spec->c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 16384 && h <= 16384) return {w, h};
  }
  if (!Headless()) {
    // Asked before the first window: the screen is known only once the toolkit runs.
    if (!HaveApp()) App();
    if (QScreen* screen = QGuiApplication::primaryScreen()) return screen->geometry().size();
  }
  return {1024, 768};
}

int RefreshRate() {
  if (HaveApp()) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      const double rate = screen->refreshRate();
      if (rate >= 10 && rate <= 500) return static_cast<int>(rate + 0.5);
    }
  }
  return 60;
}

QString FromAnsi(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToAnsi(const QString& text) {
  const QByteArray bytes = text.toLatin1();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace layer::host::detail

namespace layer::host {

void Init(int argc, char** argv) {
  if (argc < 1 || argv == nullptr) return;
  static bool switchesRead = false;
  if (detail::HaveApp()) {
    // An earlier call made the toolkit already (on a display, SetDisplayKind asks for the
    // screen's size): the toolkit's share of the arguments comes late, but the switches count.
    if (!switchesRead) {
      switchesRead = true;
      ReadSaverCommandLine(argc, argv);
    }
    return;
  }
  detail::gArgc = argc;
  detail::gArgv = argv;
  switchesRead = true;
  ReadSaverCommandLine(argc, argv);
}

bool Automated() { return automation::Scripted(); }

}  // namespace layer::host
