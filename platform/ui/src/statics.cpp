// The "STATIC" class: text, icons, rectangles and frames.

#include <QFrame>
#include <QLabel>
#include <cstdlib>

#include "control_base.h"
#include "host/app.h"
#include "host/cursors.h"
#include "host/window.h"
#include "ui_classes.h"

namespace layer::ui {
namespace {

using host::detail::FromAnsi;

// Shows a static control through one QLabel, as text, an icon or a frame according to the type
// bits of the window style. The constructor and WM_SETTEXT both store the text and call Show,
// which either sets the label text or loads an icon by name; STM_SETICON goes straight to
// ShowIcon. text_ keeps the text as given, so WM_GETTEXT does not depend on what the label
// displays.
class Static : public UiControl {
 public:
  Static(Window& window, QWidget* parent) : UiControl(window), label_(new QLabel(parent)), text_(window.text) {
    // The type is a number held in the low style bits and not a set of flags, so it is masked out
    // and compared whole.
    type_ = window.style & SS_TYPEMASK;
    noPrefix_ = (window.style & SS_NOPREFIX) != 0;
    instance_ = window.instance;
    switch (type_) {
      case SS_CENTER: label_->setAlignment(Qt::AlignHCenter | Qt::AlignTop); break;
      case SS_RIGHT: label_->setAlignment(Qt::AlignRight | Qt::AlignTop); break;
      default: label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    // SS_SIMPLE and SS_LEFTNOWORDWRAP are left out and stay unwrapped.
    label_->setWordWrap(type_ == SS_LEFT || type_ == SS_CENTER || type_ == SS_RIGHT);
    switch (type_) {
      case SS_BLACKRECT:
      case SS_GRAYRECT:
      case SS_WHITERECT:
      case SS_BLACKFRAME:
      case SS_GRAYFRAME:
      case SS_WHITEFRAME:
      case SS_ETCHEDFRAME: label_->setFrameStyle(QFrame::Box | QFrame::Sunken); break;
      case SS_ETCHEDHORZ: label_->setFrameStyle(QFrame::HLine | QFrame::Sunken); break;
      case SS_ETCHEDVERT: label_->setFrameStyle(QFrame::VLine | QFrame::Sunken); break;
      default: break;
    }
    // Comes after the type switch, so a sunken panel replaces any frame chosen there.
    if (window.style & SS_SUNKEN) label_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Show reads type_, noPrefix_ and instance_, so they must be set before this call.
    Show();
    ApplyInitialState(window, label_);
  }

  QWidget* Widget() override { return label_; }
  const char* Kind() const override { return type_ == SS_ICON ? "icon" : "static"; }
  std::string Text() const override { return text_; }

  bool Handle(Window&, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    switch (msg) {
      case WM_SETTEXT:
        text_ = ArgText(lParam);
        Show();
        *result = TRUE;
        return true;
      case WM_GETTEXT: *result = CopyText(text_, wParam, lParam); return true;
      case WM_GETTEXTLENGTH: *result = static_cast<LRESULT>(text_.size()); return true;
      case STM_SETICON: {
        // The previous handle goes back to the caller; it is not destroyed here.
        const HICON old = icon_;
        icon_ = reinterpret_cast<HICON>(wParam);
        ShowIcon();
        *result = reinterpret_cast<LRESULT>(old);
        return true;
      }
      case STM_GETICON: *result = reinterpret_cast<LRESULT>(icon_); return true;
      default: return false;
    }
  }

 private:
  void Show() {
    if (type_ == SS_ICON) {
      // For an icon the text names the resource: "#101" means number 101, and anything else is a
      // resource name. Empty text keeps the present icon.
      if (!text_.empty())
        icon_ = LoadIconA(instance_, text_[0] == '#' ? MAKEINTRESOURCEA(static_cast<WORD>(std::atoi(text_.c_str() + 1)))
                                                     : text_.c_str());
      ShowIcon();
      return;
    }
    // Rectangles, frames and etched lines keep their text for WM_GETTEXT but do not draw it.
    if (type_ != SS_LEFT && type_ != SS_CENTER && type_ != SS_RIGHT && type_ != SS_SIMPLE && type_ != SS_LEFTNOWORDWRAP)
      return;
    label_->setText(FromAnsi(noPrefix_ ? text_ : WithoutMnemonics(text_)));
  }

  void ShowIcon() {
    const QIcon icon = host::detail::IconOf(icon_);
    const int size = GetSystemMetrics(SM_CXICON);
    // A null icon sets an empty pixmap, which removes the one shown before.
    label_->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(size, size));
  }

  QLabel* label_;
  std::string text_;
  DWORD type_ = SS_LEFT;
  bool noPrefix_ = false;
  HINSTANCE instance_ = nullptr;
  HICON icon_ = nullptr;
};

}  // namespace

std::unique_ptr<Control> MakeStatic(Window& window, QWidget* parent) {
  return std::make_unique<Static>(window, parent);
}

}  // namespace layer::ui
