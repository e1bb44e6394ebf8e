// The up-down button (UPDOWN_CLASS). A press of an arrow (or of an arrow key with
// UDS_ARROWKEYS) first asks the parent with WM_NOTIFY UDN_DELTAPOS (iPos the position, iDelta
// +1 or -1 towards the upper end of the range); unless the parent refuses, the position moves
// (clamped, or wrapped with UDS_WRAP), the buddy shows it with UDS_SETBUDDYINT, and WM_VSCROLL
// (WM_HSCROLL with UDS_HORZ) SB_THUMBPOSITION reports a changed position. Releasing the arrow
// sends SB_ENDSCROLL. The default range runs from 100 (lower) to 0 (upper), so the up arrow
// proposes -1. Holding an arrow repeats the press.

#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>

#include "control_base.h"
#include "host/window.h"
#include "ui_classes.h"

namespace layer::ui {
namespace {

// The control and its two arrow buttons. The QObject base lets it filter the buddy's key events
// and serve as the context of its timer and button connections, which Qt drops when this object is
// destroyed. Arrow clicks, buddy keys and scripted clicks all go through Press, which alone
// proposes a step to the parent.
class UpDown : public UiControl, public QObject {
 public:
  UpDown(Window& window, QWidget* parent) : UiControl(window), style_(window.style), frame_(new QWidget(parent)) {
    const bool horizontal = (style_ & UDS_HORZ) != 0;
    // Right to left puts the first widget, the up arrow, on the right, so that it points towards
    // the upper end.
    auto* layout = new QBoxLayout(horizontal ? QBoxLayout::RightToLeft : QBoxLayout::TopToBottom, frame_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up_ = MakeArrow(horizontal ? Qt::RightArrow : Qt::UpArrow, +1);
    down_ = MakeArrow(horizontal ? Qt::LeftArrow : Qt::DownArrow, -1);
    layout->addWidget(up_);
    layout->addWidget(down_);
    frame_->setFocusPolicy(Qt::NoFocus);
    repeat_.setInterval(400);
    QObject::connect(&repeat_, &QTimer::timeout, this, [this] {
      repeat_.setInterval(80);
      Press(pressed_);
    });
    if (style_ & UDS_AUTOBUDDY) {
      // The control made just before this one.
      HWND previous = nullptr;
      // Stops at this window's own entry. Without an earlier sibling the buddy is null; if this
      // window is not in the list, the last sibling is taken.
      for (const auto& sibling : host::detail::ChildrenOf(window.parent)) {
        if (sibling->handle == window.handle) break;
        previous = sibling->handle;
      }
      SetBuddy(previous);
    }
    ApplyInitialState(window, frame_);
  }

  QWidget* Widget() override { return frame_; }
  const char* Kind() const override { return "updown"; }
  std::string Text() const override { return std::to_string(position_); }
  int Selection() const override { return position_; }

  // "spin=up" and "spin=down" click an arrow once.
  bool Act(std::string_view word, std::string_view value) override {
    if (word != "spin" || (value != "up" && value != "down") || !frame_->isEnabled() || !frame_->isVisible())
      return false;
    Press(value == "up" ? +1 : -1);
    // Sent even when the parent refused the step, as on the release of a real arrow.
    Scroll(ScrollMessage(), SB_ENDSCROLL, position_);
    return true;
  }

  bool Handle(Window&, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    *result = 0;
    switch (msg) {
      case UDM_SETRANGE:
        // The upper end is in the low word and the lower end in the high word, both signed:
        // 0x00000064 means lower 0 and upper 100.
        upper_ = static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam)));
        lower_ = static_cast<SHORT>(HIWORD(static_cast<DWORD>(lParam)));
        position_ = Clamp(position_);
        return true;
      case UDM_SETRANGE32:
        lower_ = static_cast<int>(wParam);
        upper_ = static_cast<int>(lParam);
        position_ = Clamp(position_);
        return true;
      case UDM_GETRANGE:
        *result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(upper_), static_cast<WORD>(lower_)));
        return true;
      case UDM_GETRANGE32:
        // Either pointer may be null when the caller wants just one end.
        if (wParam != 0) *reinterpret_cast<int*>(wParam) = lower_;
        if (lParam != 0) *reinterpret_cast<int*>(lParam) = upper_;
        return true;
      case UDM_SETPOS:
      case UDM_SETPOS32: {
        *result = position_;
        const int requested =
            msg == UDM_SETPOS ? static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam))) : static_cast<int>(lParam);
        // Out-of-range requests are clamped, so 150 in the default range becomes 100. The buddy is
        // updated, but the parent gets no notice.
        position_ = Clamp(requested);
        ShowInBuddy();
        return true;
      }
      // The position fills the low 16 bits, so -1 arrives as 0xFFFF and the caller must read that
      // word as signed. The zero high word reports success.
      case UDM_GETPOS: *result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(position_), 0)); return true;
      case UDM_GETPOS32:
        if (lParam != 0) *reinterpret_cast<BOOL*>(lParam) = FALSE;
        *result = position_;
        return true;
      case UDM_SETBUDDY:
        *result = reinterpret_cast<LRESULT>(buddy_);
        SetBuddy(reinterpret_cast<HWND>(wParam));
        return true;
      case UDM_GETBUDDY: *result = reinterpret_cast<LRESULT>(buddy_); return true;
      case UDM_SETBASE:
        *result = base_;
        // Any value but 16 selects decimal.
        base_ = wParam == 16 ? 16 : 10;
        return true;
      case UDM_GETBASE: *result = base_; return true;
      default: return false;
    }
  }

 protected:
  // Sees the events of the buddy's widget. Returning true consumes an arrow key, so the buddy
  // itself does not react to it; other keys pass through. Holding a key repeats through the
  // keyboard's own auto-repeat and not through repeat_.
  bool eventFilter(QObject*, QEvent* event) override {
    if (!(style_ & UDS_ARROWKEYS)) return false;
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool horizontal = (style_ & UDS_HORZ) != 0;
    int direction = 0;
    if (key->key() == (horizontal ? Qt::Key_Right : Qt::Key_Up)) direction = +1;
    if (key->key() == (horizontal ? Qt::Key_Left : Qt::Key_Down)) direction = -1;
    if (direction == 0) return false;
    if (event->type() == QEvent::KeyPress)
      Press(direction);
    else if (!key->isAutoRepeat())
      Scroll(ScrollMessage(), SB_ENDSCROLL, position_);
    return true;
  }

 private:
  QToolButton* MakeArrow(Qt::ArrowType arrow, int direction) {
    auto* button = new QToolButton(frame_);
    button->setArrowType(arrow);
    // Clicking an arrow leaves the focus where it was, for instance in the buddy.
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QObject::connect(button, &QToolButton::pressed, this, [this, direction] {
      // Kept for the timer, which has no other way to know which arrow is held.
      pressed_ = direction;
      Press(direction);
      // The timeout handler has lowered the interval to 80 ms, so each new press restores the
      // longer first delay.
      repeat_.setInterval(400);
      repeat_.start();
    });
    QObject::connect(button, &QToolButton::released, this, [this] {
      repeat_.stop();
      Scroll(ScrollMessage(), SB_ENDSCROLL, position_);
    });
    return button;
  }

  UINT ScrollMessage() const { return (style_ & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL; }

  int Clamp(int value) const {
    // The lower end may be the larger number, as in the default range, and std::clamp needs its
    // bounds in order.
    const int low = std::min(lower_, upper_);
    const int high = std::max(lower_, upper_);
    return std::clamp(value, low, high);
  }

  // `towardsUpper` is +1 for the up (or right) arrow.
  void Press(int towardsUpper) {
    // With lower 100 and upper 0, going towards the upper end means counting down.
    const int delta = upper_ >= lower_ ? towardsUpper : -towardsUpper;
    NMUPDOWN notice{};
    notice.iPos = position_;
    notice.iDelta = delta;
    if (Notify(&notice.hdr, UDN_DELTAPOS) != 0) return;
    // Limits and position are read after the notice, so changes the parent makes while answering
    // it count.
    const int low = std::min(lower_, upper_);
    const int high = std::max(lower_, upper_);
    // The parent may have changed iDelta in the notice. In a range of 0 to 10, position 9 with a
    // delta of 5 gives 14, which wraps to 0 or is clamped to 10.
    int next = position_ + notice.iDelta;
    if (next < low || next > high) next = (style_ & UDS_WRAP) ? (next < low ? high : low) : Clamp(next);
    if (next == position_) return;
    position_ = next;
    // The buddy's text is set first, so a parent that reads it while handling the scroll message
    // finds the new number.
    ShowInBuddy();
    Scroll(ScrollMessage(), SB_THUMBPOSITION, position_);
  }

  void SetBuddy(HWND buddy) {
    // The old buddy must lose the filter, or its arrow keys would go on moving this control.
    if (buddyWidget_) buddyWidget_->removeEventFilter(this);
    buddy_ = buddy;
    buddyWidget_ = nullptr;
    auto window = host::detail::Find(buddy);
    // The handle stays in buddy_ even when no widget is found; there is just no key filter and no
    // alignment then.
    if (!window || !window->frame) return;
    buddyWidget_ = window->frame;
    buddyWidget_->installEventFilter(this);
    if (style_ & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
      // Beside the buddy, taking its width from the buddy as Windows does; once this control's
      // window is complete.
      QTimer::singleShot(0, this, [this] { AlignWithBuddy(); });
    }
  }

  // Splits the buddy's rectangle between the two windows. A buddy from 10 to 110 and an arrow
  // width of 16 leave the buddy 84: aligned right, the arrows start at 94; aligned left, they
  // start at 10 and the buddy at 26.
  void AlignWithBuddy() {
    auto self = host::detail::Find(Hwnd());
    auto buddy = host::detail::Find(buddy_);
    if (!self || !buddy) return;
    const RECT r = buddy->rect;
    const int width = std::max(12, static_cast<int>(self->rect.right - self->rect.left));
    const int height = r.bottom - r.top;
    const int buddyWidth = std::max(1, static_cast<int>(r.right - r.left) - width);
    // Right alignment wins when both styles are set.
    if (style_ & UDS_ALIGNRIGHT) {
      MoveWindow(buddy_, r.left, r.top, buddyWidth, height, TRUE);
      MoveWindow(Hwnd(), r.left + buddyWidth, r.top, width, height, TRUE);
    } else {
      MoveWindow(buddy_, r.left + width, r.top, buddyWidth, height, TRUE);
      MoveWindow(Hwnd(), r.left, r.top, width, height, TRUE);
    }
  }

  void ShowInBuddy() {
    if (!(style_ & UDS_SETBUDDYINT) || buddy_ == nullptr) return;
    // Room for the longest result, -2147483648 with its terminator, which takes 12 bytes.
    char text[16];
    std::snprintf(text, sizeof text, base_ == 16 ? "0x%X" : "%d", position_);
    SetWindowTextA(buddy_, text);
  }

  DWORD style_;
  QWidget* frame_;
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
  QTimer repeat_;
  int pressed_ = 0;
  int lower_ = 100;
  int upper_ = 0;
  int position_ = 0;
  int base_ = 10;
  HWND buddy_ = nullptr;
  // Becomes null when Qt deletes the buddy's widget, so SetBuddy does not touch a dead one.
  QPointer<QWidget> buddyWidget_;
};

}  // namespace

std::unique_ptr<Control> MakeUpDown(Window& window, QWidget* parent) {
  return std::make_unique<UpDown>(window, parent);
}

}  // namespace layer::ui
