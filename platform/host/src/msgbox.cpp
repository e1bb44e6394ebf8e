// Message boxes, shown by the toolkit; under automation answered by message_box_script.h. Every
// box is logged.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>
#include <vector>

#include "host/app.h"
#include "host/window.h"
#include "layer/automation.h"
#include "layer/host.h"
#include "message_box_script.h"
#include "queue.h"
#include "window_automation.h"

namespace layer::host::detail {
namespace {

// The toolkit's button for each of the box's buttons.
QMessageBox::StandardButton Standard(int id) {
  // The default covers IDIGNORE, the one remaining id that KindOf puts in a box.
  switch (id) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    default: return QMessageBox::Ignore;
  }
}

QMessageBox::Icon QtIcon(UINT type) {
  // The same cases as IconName, so the icon shown matches the one logged.
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// Runs only when no script answers. It shows the box, waits for the user and returns the Windows
// id of the button, not Qt's own code.
int Interactive(HWND owner, const Kind& kind, const char* text, const char* caption, UINT type) {
  App();
  NoteWaitingForAPerson();
  QWidget* parent = nullptr;
  // The box belongs to the top-level widget around the owner's frame; with no such window or frame
  // it has no parent.
  if (auto window = Find(owner)) parent = window->frame ? window->frame->window() : nullptr;
  QMessageBox box(QtIcon(type), FromAnsi(caption), FromAnsi(text), QMessageBox::NoButton, parent);
  std::vector<std::pair<QAbstractButton*, int>> ids;
  // Each Qt button is paired with its Windows id, so that the clicked one can be translated back
  // after exec.
  for (const auto& button : kind.buttons) ids.emplace_back(box.addButton(Standard(button.id)), button.id);
  box.setDefaultButton(static_cast<QPushButton*>(box.button(Standard(DefaultButton(kind, type).id))));
  // Either bit is enough. The flag is set before exec because changing window flags hides a widget
  // already shown.
  if (type & (MB_TOPMOST | MB_SYSTEMMODAL)) box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.exec();
  for (const auto& [button, id] : ids)
    if (box.clickedButton() == button) return id;
  // Closed by the title bar or Escape: Cancel where there is one, else the only button.
  for (const auto& button : kind.buttons)
    if (button.id == IDCANCEL) return IDCANCEL;
  // A lone OK gives IDOK; a yesno box closed without a choice counts as No.
  return kind.buttons.size() == 1 ? kind.buttons[0].id : IDNO;
}

}  // namespace
}  // namespace layer::host::detail

using namespace layer::host::detail;

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  return LoggedMessageBox(hWnd, lpText, lpCaption, uType, Interactive);
}

BOOL MessageBeep(UINT) {
  // Silent without an application object or when headless, yet the caller is told it succeeded
  // either way.
  if (HaveApp() && !Headless()) QApplication::beep();
  return TRUE;
}
