// The "BUTTON" class: push and default buttons, check boxes, radio buttons and group boxes.
// Automatic check boxes toggle and automatic radio buttons check themselves (and clear the
// other buttons of their group, which runs from a WS_GROUP control to the next one) before
// BN_CLICKED reaches the parent, as on Windows.

#include <QCheckBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include "button_kind.h"
#include "control_base.h"
#include "host/app.h"
#include "host/window.h"
#include "ui_classes.h"

namespace layer::ui {
namespace {

using host::detail::FromAnsi;
using host::detail::ToAnsi;

// The button type is a number in the low four bits, not a set of flags: style 0x50010003 gives 3,
// BS_AUTOCHECKBOX. Compare it whole rather than testing single bits.
DWORD TypeOf(const Window& window) { return window.style & BS_TYPEMASK; }

// A check box or radio button whose click does what its button type says: automatic types
// change their own state, the others leave it to the program.
template <typename Base>
class StateButton : public Base {
 public:
  StateButton(DWORD type, QWidget* parent) : Base(parent), type_(type) {}

 protected:
  // Qt calls this on a click before it emits clicked, so the new state is in place when
  // Button::Clicked runs. The types left to the default case keep their state, and the program
  // sets it with BM_SETCHECK.
  void nextCheckState() override {
    switch (type_) {
      case BS_AUTOCHECKBOX: this->setChecked(!this->isChecked()); break;
      case BS_AUTO3STATE: {
        auto* box = qobject_cast<QCheckBox*>(this);
        if (box == nullptr) break;
        // The Windows order is unchecked, checked, indeterminate; QCheckBox on its own would pass
        // through the partial state before the checked one.
        const Qt::CheckState next = box->checkState() == Qt::Unchecked ? Qt::Checked
                                    : box->checkState() == Qt::Checked ? Qt::PartiallyChecked
                                                                       : Qt::Unchecked;
        box->setCheckState(next);
        break;
      }
      case BS_AUTORADIOBUTTON: this->setChecked(true); break;
      default: break;
    }
  }

 private:
  DWORD type_;
};

class Button : public UiControl, public QObject {
 public:
  Button(Window& window, QWidget* parent) : UiControl(window), type_(TypeOf(window)) {
    const QString text = FromAnsi(window.text);
    switch (type_) {
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE: {
        auto* box = new StateButton<QCheckBox>(type_, parent);
        box->setTristate(type_ == BS_3STATE || type_ == BS_AUTO3STATE);
        button_ = box;
        break;
      }
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON: {
        auto* radio = new StateButton<QRadioButton>(type_, parent);
        radio->setAutoExclusive(false);  // groups follow WS_GROUP, not the parent widget
        button_ = radio;
        break;
      }
      // Types without a case of their own, such as BS_OWNERDRAW, also become push buttons.
      default: {
        auto* push = new QPushButton(parent);
        // Keeps Qt from making a focused button the default by itself; the default follows the
        // style and BM_SETSTYLE.
        push->setAutoDefault(false);
        push->setDefault(type_ == BS_DEFPUSHBUTTON);
        button_ = push;
      }
    }
    button_->setText(text);
    // Uses clicked rather than toggled: setChecked does not emit clicked, so BM_SETCHECK changes
    // the state without sending BN_CLICKED.
    QObject::connect(button_, &QAbstractButton::clicked, this, [this] { Clicked(); });
    ApplyInitialState(window, button_);
  }

  QWidget* Widget() override { return button_; }
  const char* Kind() const override { return ButtonKind(type_); }
  std::string Text() const override { return ToAnsi(button_->text()); }
  bool Checked() const override { return CheckState() != BST_UNCHECKED; }

  // "click" presses the button; "check" (or "check=1") and "check=0" click a check box or radio
  // button only when its state differs, as a user clicks to reach the state they want.
  bool Act(std::string_view word, std::string_view value) override {
    // Returning false makes TakeDialogAnswer treat the answer as no input, so a hidden or disabled
    // button is not pressed.
    if (!button_->isEnabled() || !button_->isVisible()) return false;
    if (word == "click" && value.empty()) {
      button_->click();
      return true;
    }
    if (word != "check" || !button_->isCheckable() || (value != "" && value != "1" && value != "0")) return false;
    const bool want = value != "0";
    if (type_ == BS_AUTORADIOBUTTON || type_ == BS_RADIOBUTTON) {
      if (!want) return false;  // a radio button is cleared by checking another
    }
    // The click runs the same path as a user's, including BN_CLICKED. When the state already
    // matches, nothing is sent and the answer still counts as taken.
    if ((CheckState() == BST_CHECKED) != want) button_->click();
    return true;
  }

  // Returns true when the message was dealt with and *result is set; false leaves both to the
  // caller.
  bool Handle(Window& window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    switch (msg) {
      case WM_SETTEXT:
        button_->setText(FromAnsi(ArgText(lParam)));
        *result = TRUE;
        return true;
      case WM_GETTEXT: *result = CopyText(Text(), wParam, lParam); return true;
      case WM_GETTEXTLENGTH: *result = static_cast<LRESULT>(Text().size()); return true;
      case BM_GETCHECK: *result = static_cast<LRESULT>(CheckState()); return true;
      case BM_SETCHECK:
        SetCheckState(static_cast<UINT>(wParam));
        *result = 0;
        return true;
      // The check state shares its value with the pushed and focus bits: a checked button with the
      // focus gives 0x0001 | 0x0008 = 0x0009.
      case BM_GETSTATE:
        *result = static_cast<LRESULT>(CheckState() | (button_->isDown() ? BST_PUSHED : 0u) |
                                       (button_->hasFocus() ? BST_FOCUS : 0u));
        return true;
      case BM_SETSTATE:
        button_->setDown(wParam != 0);
        *result = 0;
        return true;
      case BM_SETSTYLE: {
        const DWORD type = static_cast<DWORD>(wParam) & BS_TYPEMASK;
        // Only the type bits are replaced: style 0x50010000 with wParam 1 becomes 0x50010001, and
        // WS_GROUP and the other styles survive.
        window.style = (window.style & ~BS_TYPEMASK) | type;
        if (auto* push = qobject_cast<QPushButton*>(button_);
            push && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)) {
          // type_ follows only between plain and default push buttons, which share a widget class;
          // Kind then reports the new type.
          type_ = type;
          push->setDefault(type == BS_DEFPUSHBUTTON);
        }
        *result = 0;
        return true;
      }
      case BM_CLICK:
        if (button_->isEnabled()) button_->click();
        *result = 0;
        return true;
      default: return false;
    }
  }

 private:
  UINT CheckState() const {
    if (!button_->isCheckable()) return BST_UNCHECKED;
    // Must come before isChecked, which is also true for a partially checked box.
    if (auto* box = qobject_cast<QCheckBox*>(button_); box && box->checkState() == Qt::PartiallyChecked)
      return BST_INDETERMINATE;
    return button_->isChecked() ? BST_CHECKED : BST_UNCHECKED;
  }

  void SetCheckState(UINT state) {
    if (!button_->isCheckable()) return;
    if (auto* box = qobject_cast<QCheckBox*>(button_); box && box->isTristate() && state == BST_INDETERMINATE) {
      box->setCheckState(Qt::PartiallyChecked);
      return;
    }
    // BST_INDETERMINATE gets here for a radio button or a two-state box and clears it, since only
    // BST_CHECKED checks.
    button_->setChecked(state == BST_CHECKED);
  }

  void Clicked() {
    // The clicked button has already checked itself in nextCheckState, so only the others remain
    // to be cleared before the parent is told.
    if (type_ == BS_AUTORADIOBUTTON) ClearGroup();
    Command(BN_CLICKED);
  }

  // Clears the other automatic radio buttons of this button's group.
  void ClearGroup() {
    auto self = host::detail::Find(Hwnd());
    if (!self) return;
    for (HWND other : RadioGroupOf(Hwnd())) {
      if (other == Hwnd()) continue;
      // Looked up afresh on each turn, because the message sent to the previous button may run
      // program code that destroys windows.
      auto window = host::detail::Find(other);
      // The group may hold controls of other kinds, and plain BS_RADIOBUTTON buttons are left to
      // the program. BM_SETCHECK emits no click, so clearing does not start another round.
      if (window && (window->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
        SendMessageA(other, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }

  DWORD type_;
  QAbstractButton* button_ = nullptr;
};

// A group box drawn the Windows way: an etched frame over the whole rectangle of its
// template, its top edge through the middle of the title, which sits on it near the left.
class GroupFrame : public QWidget {
 public:
  explicit GroupFrame(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
  QString title;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QFontMetrics metrics = fontMetrics();
    const int top = metrics.height() / 2;
    const QRect frame(0, top, width() - 1, height() - 1 - top);
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::Light));
    p.drawRect(frame.adjusted(1, 1, 0, 0));
    if (title.isEmpty()) return;
    const int textWidth = metrics.horizontalAdvance(title);
    const QRect text(8, 0, std::min(textWidth + 4, std::max(0, width() - 16)), metrics.height());
    p.fillRect(text, palette().color(QPalette::Window));
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(text.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
  }
};

class GroupBox : public UiControl {
 public:
  GroupBox(Window& window, QWidget* parent) : UiControl(window), box_(new GroupFrame(parent)) {
    box_->title = FromAnsi(WithoutMnemonics(window.text));
    text_ = window.text;
    box_->setFocusPolicy(Qt::NoFocus);
    box_->lower();  // under the controls it frames, which are its siblings
    ApplyInitialState(window, box_);
  }
  QWidget* Widget() override { return box_; }
  const char* Kind() const override { return "groupbox"; }
  std::string Text() const override { return text_; }
  bool Handle(Window&, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    switch (msg) {
      case WM_SETTEXT:
        text_ = ArgText(lParam);
        box_->title = FromAnsi(WithoutMnemonics(text_));
        box_->update();
        *result = TRUE;
        return true;
      case WM_GETTEXT: *result = CopyText(Text(), wParam, lParam); return true;
      case WM_GETTEXTLENGTH: *result = static_cast<LRESULT>(Text().size()); return true;
      case BM_GETCHECK: *result = BST_UNCHECKED; return true;
      default: return false;
    }
  }

 private:
  GroupFrame* box_;
  std::string text_;
};

}  // namespace

// Returns the handles of the button's group in sibling order, the button included, whatever kind
// of control they are; callers pick out the radio buttons. An unknown handle gives an empty list.
std::vector<HWND> RadioGroupOf(HWND button) {
  auto self = host::detail::Find(button);
  if (!self) return {};
  const auto siblings = host::detail::ChildrenOf(self->parent);
  size_t at = 0;
  while (at < siblings.size() && siblings[at]->handle != button) ++at;
  if (at == siblings.size()) return {button};
  // Walks back to the nearest WS_GROUP control, or to the first sibling if there is none, then
  // forward to the next one. With siblings 0 to 4 and WS_GROUP on 0 and 3, button 2 gives 0, 1 and
  // 2.
  size_t first = at;
  while (first > 0 && !(siblings[first]->style & WS_GROUP)) --first;
  std::vector<HWND> group;
  for (size_t i = first; i < siblings.size(); ++i) {
    // The first member usually carries WS_GROUP itself; without the i > first test the group would
    // come out empty.
    if (i > first && (siblings[i]->style & WS_GROUP)) break;
    group.push_back(siblings[i]->handle);
  }
  return group;
}

std::unique_ptr<Control> MakeButton(Window& window, QWidget* parent) {
  if (TypeOf(window) == BS_GROUPBOX) return std::make_unique<GroupBox>(window, parent);
  return std::make_unique<Button>(window, parent);
}

}  // namespace layer::ui
