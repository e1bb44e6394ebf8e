#include "window_automation.h"

#include <QApplication>
#include <QDialog>
#include <QSaveFile>
#include <QTimer>
#include <atomic>
#include <cstdlib>

#include "host/app.h"
#include "host/controls.h"
#include "host/widget.h"
#include "layer/automation.h"
#include "queue.h"

namespace layer::host::detail {
namespace {

// Allocated once and not freed, so the hook stays usable while static destructors run.
std::function<void()>& EndRequest() {
  static auto* request = new std::function<void()>;
  return *request;
}

void DumpTree(HWND parent, const std::string& title, std::vector<std::string>* lines) {
  for (const auto& child : ChildrenOf(parent)) {
    if (child->control) {
      lines->push_back(automation::JsonRecord()
                           .Text("window", title)
                           .Number("id", static_cast<long long>(child->id))
                           .Text("kind", child->control->Kind())
                           .Text("text", child->control->Text())
                           .Flag("enabled", IsWindowEnabled(child->handle) != FALSE)
                           .Flag("visible", (child->style & WS_VISIBLE) != 0)
                           .Flag("checked", child->control->Checked())
                           .Texts("items", child->control->Items())
                           .Number("selection", child->control->Selection())
                           .Line());
    }
    DumpTree(child->handle, title, lines);
  }
}

void Capture(const WindowPtr& window, const std::string& path) {
  if (!window->client || !window->everShown) return;
  window->client->PresentNow(false);
  // A window with controls is captured as the toolkit draws it, controls and menu bar included;
  // a saver window is its display exactly as presented.
  const bool hasControls = !ChildrenOf(window->handle).empty();
  const QImage frame = hasControls && window->frame ? window->frame->grab().toImage() : window->client->Frame();
  if (frame.isNull()) return;
  // QSaveFile replaces the target only on commit, so a failed save leaves an earlier capture
  // intact.
  QSaveFile file(QString::fromLocal8Bit(path.c_str()));
  if (!file.open(QIODevice::WriteOnly) || !frame.save(&file, "PNG") || !file.commit())
    std::fprintf(stderr, "savers: could not write the capture %s\n", path.c_str());
}

// An end asked for before the program had anything to close (a signal at its start): the
// first window or box it shows is ended at once.
bool gEndPending = false;

// The SAVERS_RUN_MS clock, started once: by the first window or box that waits for a person.
void StartRunClock() {
  static bool started = false;
  if (started || !OnGuiThread()) return;
  auto ms = automation::Var("SAVERS_RUN_MS");
  if (!ms) return;
  started = true;
  const long value = std::strtol(ms->c_str(), nullptr, 10);
  QTimer::singleShot(static_cast<int>(std::clamp<long>(value, 0, 1L << 30)), QCoreApplication::instance(),
                     [] { RequestEnd(); });
}

bool IsLayerWindow(const QWidget* widget) {
  for (const auto& window : AllWindows())
    if (window->frame != nullptr && window->frame->window() == widget) return true;
  return false;
}

}  // namespace

void RequestEnd() {
  if (EndRequest()) {
    EndRequest()();
    return;
  }
  for (const auto& window : AllWindows()) {
    if (window->saver) {
      PostMessageA(window->handle, WM_KEYDOWN, VK_SPACE, 1 | (0x39 << 16));
      return;
    }
  }
  // Open modal dialogs close first (newest first), as a user would close them before the main
  // window; each closes as with its close box. A box of the toolkit's own (a message box, a
  // file dialog) closes as with Escape: its Cancel or No.
  bool closing = false;
  if (HaveApp()) {
    if (QWidget* box = QApplication::activeModalWidget(); box != nullptr && !IsLayerWindow(box)) {
      closing = true;
      if (auto* dialog = qobject_cast<QDialog*>(box))
        QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
      else
        box->close();
    }
  }
  const auto all = AllWindows();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (!(*it)->modal) continue;
    closing = true;
    PostMessageA((*it)->handle, WM_CLOSE, 0, 0);
  }
  if (HWND main = FirstTopLevel()) {
    closing = true;
    PostMessageA(main, WM_CLOSE, 0, 0);
  }
  if (!closing) gEndPending = true;
}

void SetEndRequest(std::function<void()> request) { EndRequest() = std::move(request); }

void NoteWindowCreated(const WindowPtr& window) {
  if (window->parent == nullptr) NoteWaitingForAPerson();
}

void NoteWaitingForAPerson() {
  StartRunClock();
  if (gEndPending && OnGuiThread()) {
    gEndPending = false;
    QTimer::singleShot(0, QCoreApplication::instance(), [] { RequestEnd(); });
  }
}

}  // namespace layer::host::detail

namespace layer::host {

void CountFrame() {
  static const long limit = [] {
    const auto frames = automation::Var("SAVERS_RUN_FRAMES");
    return frames ? std::strtol(frames->c_str(), nullptr, 10) : 0L;
  }();
  if (limit <= 0) return;
  static std::atomic<long> counted{0};
  // Any thread: the end is asked for on the window thread.
  if (++counted == limit && detail::HaveApp())
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { detail::RequestEnd(); }, Qt::QueuedConnection);
}

}  // namespace layer::host

namespace layer::host::detail {

std::vector<std::string> DumpLines(const WindowPtr& topLevel) {
  std::vector<std::string> lines;
  DumpTree(topLevel->handle, topLevel->text, &lines);
  return lines;
}

void NoteWindowClosing(const WindowPtr& window) {
  if (automation::Var("SAVERS_DUMP")) {
    for (const auto& line : DumpLines(window)) automation::Dump(line);
  }
  if (auto path = automation::Var("SAVERS_CAPTURE")) Capture(window, *path);
}

}  // namespace layer::host::detail
