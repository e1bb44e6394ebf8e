// Message boxes. Under automation no box is shown: the next scripted answer is taken, and with
// none left the box gets its default button. Every box is logged.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>
#include <vector>

#include "host/app.h"
#include "host/window.h"
#include "layer/automation.h"
#include "layer/host.h"
#include "queue.h"
#include "window_automation.h"

namespace layer::host::detail {
namespace {

struct Button {
  int id;
  const char* word;
  QMessageBox::StandardButton standard;
};

const Button kOk{IDOK, "ok", QMessageBox::Ok};
const Button kCancel{IDCANCEL, "cancel", QMessageBox::Cancel};
const Button kYes{IDYES, "yes", QMessageBox::Yes};
const Button kNo{IDNO, "no", QMessageBox::No};
const Button kAbort{IDABORT, "abort", QMessageBox::Abort};
const Button kRetry{IDRETRY, "retry", QMessageBox::Retry};
const Button kIgnore{IDIGNORE, "ignore", QMessageBox::Ignore};

struct Kind {
  const char* name;
  std::vector<Button> buttons;
};

Kind KindOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {"okcancel", {kOk, kCancel}};
    case MB_ABORTRETRYIGNORE: return {"abortretryignore", {kAbort, kRetry, kIgnore}};
    case MB_YESNOCANCEL: return {"yesnocancel", {kYes, kNo, kCancel}};
    case MB_YESNO: return {"yesno", {kYes, kNo}};
    case MB_RETRYCANCEL: return {"retrycancel", {kRetry, kCancel}};
    default: return {"ok", {kOk}};
  }
}

const char* IconName(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return "error";
    case MB_ICONQUESTION: return "question";
    case MB_ICONEXCLAMATION: return "warning";
    case MB_ICONASTERISK: return "information";
    default: return "none";
  }
}

QMessageBox::Icon QtIcon(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// MB_DEFBUTTONn picks the default; the first button otherwise.
const Button& DefaultButton(const Kind& kind, UINT type) {
  const size_t index = (type & MB_DEFMASK) >> 8;
  return kind.buttons[index < kind.buttons.size() ? index : 0];
}

// The scripted answer, noted in the box's log record.
int Scripted(const Kind& kind, UINT type, automation::JsonRecord* log) {
  const Button& fallback = DefaultButton(kind, type);
  auto answer = automation::NextAnswer();
  if (!answer) {
    log->Text("answer", fallback.word).Flag("default", true);
    return fallback.id;
  }
  for (const auto& button : kind.buttons) {
    if (*answer == button.word) {
      log->Text("answer", button.word);
      return button.id;
    }
  }
  // An answer that names no button of this box: the default, and the log shows both.
  std::fprintf(stderr, "savers: answer \"%s\" does not fit a message box with %s; taking \"%s\"\n", answer->c_str(),
               kind.name, fallback.word);
  log->Text("answer", fallback.word).Flag("default", true).Text("unmatched", *answer);
  return fallback.id;
}

int Interactive(HWND owner, const Kind& kind, LPCSTR text, LPCSTR caption, UINT type) {
  App();
  NoteWaitingForAPerson();
  QWidget* parent = nullptr;
  if (auto window = Find(owner)) parent = window->frame ? window->frame->window() : nullptr;
  QMessageBox box(QtIcon(type), FromAnsi(caption), FromAnsi(text), QMessageBox::NoButton, parent);
  std::vector<std::pair<QAbstractButton*, int>> ids;
  for (const auto& button : kind.buttons) ids.emplace_back(box.addButton(button.standard), button.id);
  box.setDefaultButton(static_cast<QPushButton*>(box.button(DefaultButton(kind, type).standard)));
  if (type & (MB_TOPMOST | MB_SYSTEMMODAL)) box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.exec();
  for (const auto& [button, id] : ids)
    if (box.clickedButton() == button) return id;
  // Closed by the title bar or Escape: Cancel where there is one, else the only button.
  for (const auto& button : kind.buttons)
    if (button.id == IDCANCEL) return IDCANCEL;
  return kind.buttons.size() == 1 ? kind.buttons[0].id : IDNO;
}

}  // namespace
}  // namespace layer::host::detail

using namespace layer::host::detail;

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  const Kind kind = KindOf(uType);
  const char* text = lpText != nullptr ? lpText : "";
  const char* caption = lpCaption != nullptr ? lpCaption : "Error";
  layer::automation::JsonRecord record("messagebox");
  record.Text("caption", caption).Text("text", text).Text("buttons", kind.name).Text("icon", IconName(uType));
  const bool automated = layer::host::Automated();
  const int result = automated ? Scripted(kind, uType, &record) : Interactive(hWnd, kind, text, caption, uType);
  if (!automated) {
    for (const auto& button : kind.buttons)
      if (button.id == result) record.Text("answer", button.word);
  }
  layer::automation::LogUi(record);
  return result;
}

BOOL MessageBeep(UINT) {
  if (HaveApp() && !Headless()) QApplication::beep();
  return TRUE;
}
