// The "EDIT" class of dialogs: the host's edit control with the notices Windows sends its
// parent (EN_SETFOCUS, EN_KILLFOCUS, EN_UPDATE and EN_CHANGE) and the ES_NUMBER filter.
// A single-line edit reports a WM_SETTEXT as a change too; a multi-line one does not.

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "control_base.h"
#include "host/window.h"
#include "ui_classes.h"

namespace layer::ui {
namespace {

class NotifyingEdit : public UiControl, public QObject {
 public:
  NotifyingEdit(Window& window, QWidget* parent)
      : UiControl(window), inner_(host::detail::MakeEdit(window, parent)), number_((window.style & ES_NUMBER) != 0) {
    QWidget* widget = inner_->Widget();
    widget->installEventFilter(this);
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
      multiLine_ = false;
      // textEdited stays silent when a program calls setText, so Handle reports WM_SETTEXT itself.
      QObject::connect(line, &QLineEdit::textEdited, this, [this] {
        if (!setting_) Changed();
      });
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
      text->viewport()->installEventFilter(this);
      // textChanged also fires for changes made by the program, so `setting_` must be up during
      // those or a WM_SETTEXT would be reported as an edit.
      QObject::connect(text, &QPlainTextEdit::textChanged, this, [this] {
        if (!setting_) Changed();
      });
    }
    ApplyInitialState(window, widget);
  }

  QWidget* Widget() override { return inner_->Widget(); }
  const char* Kind() const override { return inner_->Kind(); }
  std::string Text() const override { return inner_->Text(); }

  // "type=TEXT": the user enters the box, replaces its text and leaves it again. A number box
  // drops what is not a digit, as it does for keys.
  bool Act(std::string_view word, std::string_view value) override {
    QWidget* widget = Widget();
    if (word != "type" || !widget->isEnabled() || !widget->isVisible()) return false;
    if (auto* line = qobject_cast<QLineEdit*>(widget); line && line->isReadOnly()) return false;
    if (auto* text = qobject_cast<QPlainTextEdit*>(widget); text && text->isReadOnly()) return false;
    std::string typed;
    // In a number box "a1b2" becomes "12"; other boxes take the value as it is.
    for (char c : value)
      if (!number_ || (c >= '0' && c <= '9')) typed.push_back(c);
    // The parent gets the notices in the order of a real visit: EN_SETFOCUS, EN_UPDATE, EN_CHANGE,
    // EN_KILLFOCUS.
    Command(EN_SETFOCUS);
    // The text goes straight to `inner_`, not through this class's Handle, which would send no
    // change notices for a multi-line box. The flag mutes the signal handlers, so the Changed call
    // below is the one report.
    setting_ = true;
    LRESULT ignored = 0;
    if (auto window = host::detail::Find(Hwnd()))
      inner_->Handle(*window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()), &ignored);
    setting_ = false;
    Changed();
    Command(EN_KILLFOCUS);
    return true;
  }

  bool Handle(Window& window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    switch (msg) {
      case WM_SETTEXT:
      case EM_REPLACESEL: {
        // Mutes the signal handlers while the inner control changes its text; the change is then
        // reported at most once, below.
        setting_ = true;
        const bool handled = inner_->Handle(window, msg, wParam, lParam, result);
        setting_ = false;
        if (!multiLine_ || msg == EM_REPLACESEL) Changed();
        return handled;
      }
      case EM_GETLIMITTEXT:
        if (auto* line = qobject_cast<QLineEdit*>(Widget()))
          *result = line->maxLength();
        else
          *result = 0x7FFFFFFE;
        return true;
      default: return inner_->Handle(window, msg, wParam, lParam, result);
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::FocusIn:
        // Opening a popup such as the context menu moves the focus with PopupFocusReason. The user
        // has not left the box, so neither focus notice is sent. The comparison with Widget()
        // passes over focus events of the viewport, which is filtered too.
        if (watched == Widget() && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
          Command(EN_SETFOCUS);
        break;
      case QEvent::FocusOut:
        if (watched == Widget() && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
          Command(EN_KILLFOCUS);
        break;
      case QEvent::KeyPress: {
        if (!number_) break;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Backspace and Ctrl combinations carry control characters and arrow keys carry no text,
        // so they pass and editing still works. A printable non-digit is swallowed with a beep.
        if (!text.isEmpty() && text.at(0).isPrint() && !text.at(0).isDigit()) {
          MessageBeep(0);
          return true;  // ES_NUMBER takes digits only
        }
        break;
      }
      default: break;
    }
    return false;
  }

 private:
  // EN_UPDATE goes first, as in Windows, where it precedes the redraw and EN_CHANGE follows it.
  void Changed() {
    Command(EN_UPDATE);
    Command(EN_CHANGE);
  }

  std::unique_ptr<Control> inner_;
  bool number_;
  bool multiLine_ = true;
  // True while Handle or Act puts text into the inner control; the signal handlers then send
  // nothing.
  bool setting_ = false;
};

}  // namespace

std::unique_ptr<Control> MakeNotifyingEdit(Window& window, QWidget* parent) {
  return std::make_unique<NotifyingEdit>(window, parent);
}

}  // namespace layer::ui
