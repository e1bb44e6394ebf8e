// The trackbar (TRACKBAR_CLASS). Every move by the user reaches the parent as WM_HSCROLL
// (WM_VSCROLL with TBS_VERT) with the codes Windows uses, after the position has changed:
//   arrow keys     TB_LINEUP / TB_LINEDOWN, Page Up/Down TB_PAGEUP / TB_PAGEDOWN,
//                  Home TB_TOP, End TB_BOTTOM; TB_ENDTRACK when the key is released
//   click beside the thumb   TB_PAGEUP / TB_PAGEDOWN towards the click (repeated while the
//                  button is held), TB_ENDTRACK on release
//   drag the thumb TB_THUMBTRACK with the position at each change, then TB_THUMBPOSITION and
//                  TB_ENDTRACK on release
// The position the program sets (TBM_SETPOS, TBM_SETRANGE) sends nothing. The page size is a
// fifth of the range until the program sets it; the line size is 1.

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <algorithm>

#include "control_base.h"
#include "host/window.h"
#include "ui_classes.h"

namespace layer::ui {
namespace {

class Trackbar;

// The Qt side of the trackbar: it turns keys and mouse input into calls of the owner's Move and
// Notice. The input handlers do not call QSlider's own, so Qt's stepping never moves the thumb a
// second time or without a notice.
class Slider : public QSlider {
 public:
  Slider(Trackbar* owner, Qt::Orientation orientation, QWidget* parent);
  // Called when the owner is destroyed while the widget lives on. The handlers test owner_ for
  // null, and the timer is stopped so that no page step fires later.
  void Detach() {
    owner_ = nullptr;
    repeat_.stop();
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // The wheel leaves the position alone; ignoring the event lets Qt offer it to the parent widget.
  void wheelEvent(QWheelEvent* event) override { event->ignore(); }

 private:
  QRect HandleRect() const;
  int ValueAt(QPoint point) const;
  void PageTowards();

  Trackbar* owner_;
  bool dragging_ = false;
  // Stays set until the button is released, even after the thumb has reached the pointer and the
  // timer has stopped, so that the release still sends TB_ENDTRACK.
  bool paging_ = false;
  int grab_ = 0;  // pointer offset inside the thumb
  QPoint pressPoint_;
  QTimer repeat_;
};

// The message side of the trackbar. The QSlider holds the position and range, while the page and
// line sizes are kept here. Notices are sent by explicit calls and not from Qt's valueChanged
// signal, which is why a position set by the program stays silent.
class Trackbar : public UiControl {
 public:
  Trackbar(Window& window, QWidget* parent)
      : UiControl(window),
        vertical_((window.style & TBS_VERT) != 0),
        slider_(new Slider(this, vertical_ ? Qt::Vertical : Qt::Horizontal, parent)) {
    slider_->setRange(0, 100);
    slider_->setValue(0);
    slider_->setFocusPolicy(Qt::StrongFocus);
    if (vertical_) slider_->setInvertedAppearance(true);  // the minimum is at the top
    if (!(window.style & TBS_NOTICKS)) {
      // TBS_BOTH is tested first, so it wins when TBS_TOP is set as well. For a vertical slider Qt
      // reads above as left and below as right.
      slider_->setTickPosition((window.style & TBS_BOTH)  ? QSlider::TicksBothSides
                               : (window.style & TBS_TOP) ? QSlider::TicksAbove
                                                          : QSlider::TicksBelow);
      // An interval of 1 gives a tick per value; 0 lets Qt choose the spacing from its own step
      // sizes.
      slider_->setTickInterval((window.style & TBS_AUTOTICKS) ? 1 : 0);
    }
    ApplyInitialState(window, slider_);
  }
  ~Trackbar() override {
    // The slider belongs to its Qt parent, which may have deleted it already; the QPointer is null
    // then.
    if (slider_) slider_->Detach();
  }

  QWidget* Widget() override { return slider_; }
  const char* Kind() const override { return "trackbar"; }
  std::string Text() const override { return std::to_string(slider_->value()); }
  int Selection() const override { return slider_->value(); }

  // "slide=N" drags the thumb to N (clamped to the range): the notices of a drag.
  bool Act(std::string_view word, std::string_view value) override {
    const auto position = ScriptNumber(value);
    if (word != "slide" || !position || !slider_->isEnabled() || !slider_->isVisible()) return false;
    // Unlike a mouse drag, this sends TB_THUMBTRACK even when the position stays the same.
    Move(*position, TB_THUMBTRACK);
    Notice(TB_THUMBPOSITION);
    Notice(TB_ENDTRACK);
    return true;
  }

  bool Handle(Window&, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    *result = 0;
    switch (msg) {
      case TBM_GETPOS: *result = slider_->value(); return true;
      case TBM_GETRANGEMIN: *result = slider_->minimum(); return true;
      case TBM_GETRANGEMAX: *result = slider_->maximum(); return true;
      // Qt clamps the value to the range.
      case TBM_SETPOS: slider_->setValue(static_cast<int>(lParam)); return true;
      case TBM_SETRANGE:
        // Both words are signed: an lParam of 0x0032FFF6 sets the range -10 to 50.
        SetRange(static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam))),
                 static_cast<SHORT>(HIWORD(static_cast<DWORD>(lParam))));
        return true;
      // A minimum above the current maximum lifts the maximum with it: 150 on a range of 0 to 100
      // gives 150 to 150.
      case TBM_SETRANGEMIN: SetRange(static_cast<int>(lParam), slider_->maximum()); return true;
      case TBM_SETRANGEMAX: SetRange(slider_->minimum(), static_cast<int>(lParam)); return true;
      case TBM_SETTICFREQ:
        if (slider_->tickPosition() != QSlider::NoTicks)
          slider_->setTickInterval(std::max(1, static_cast<int>(wParam)));
        return true;
      case TBM_CLEARTICS: return true;
      case TBM_SETTIC: *result = TRUE; return true;
      case TBM_SETPAGESIZE:
        *result = pageSize_;
        pageSize_ = static_cast<int>(lParam);
        // From here on a change of range leaves the page size alone.
        pageSet_ = true;
        return true;
      case TBM_GETPAGESIZE: *result = pageSize_; return true;
      case TBM_SETLINESIZE:
        *result = lineSize_;
        lineSize_ = static_cast<int>(lParam);
        return true;
      case TBM_GETLINESIZE: *result = lineSize_; return true;
      case TBM_SETSEL:
      case TBM_SETSELSTART:
      case TBM_SETSELEND:
      case TBM_CLEARSEL: return true;
      default: return false;
    }
  }

  // A user's move to `position` (clamped), then its notice.
  void Move(int position, WORD code) {
    // The value is set before the notice, so a parent that asks TBM_GETPOS while handling it reads
    // the new position. The notice goes out even when clamping leaves the value unchanged, as with
    // an arrow key at the end of the range.
    slider_->setValue(std::clamp(position, slider_->minimum(), slider_->maximum()));
    Notice(code);
  }
  void Notice(WORD code) {
    // Just the two thumb codes carry the position; the others send 0, and the parent has to ask
    // for it.
    const bool withPosition = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
    Scroll(vertical_ ? WM_VSCROLL : WM_HSCROLL, code, withPosition ? slider_->value() : 0);
  }
  int PageSize() const { return pageSize_; }
  int LineSize() const { return lineSize_; }

 private:
  void SetRange(int low, int high) {
    // A high end below the low end collapses the range to the single value low.
    slider_->setRange(low, std::max(low, high));
    // A range of 0 to 100 gives 20; 0 to 3 would give 0, which is raised to 1 so that paging still
    // moves.
    if (!pageSet_) pageSize_ = std::max(1, (slider_->maximum() - slider_->minimum()) / 5);
  }

  bool vertical_;
  QPointer<Slider> slider_;
  int pageSize_ = 20;
  bool pageSet_ = false;
  int lineSize_ = 1;
};

Slider::Slider(Trackbar* owner, Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent), owner_(owner) {
  repeat_.setInterval(100);
  // A press starts the timer with a 400 ms delay; the first timeout shortens it to 100 ms for the
  // repeats that follow.
  connect(&repeat_, &QTimer::timeout, this, [this] {
    repeat_.setInterval(100);
    PageTowards();
  });
}

void Slider::keyPressEvent(QKeyEvent* event) {
  if (owner_ == nullptr) return;
  const int v = value();
  switch (event->key()) {
    case Qt::Key_Left:
    // Left and Up both lower the value whatever the orientation, which fits a vertical slider with
    // its minimum at the top.
    case Qt::Key_Up: owner_->Move(v - owner_->LineSize(), TB_LINEUP); break;
    case Qt::Key_Right:
    case Qt::Key_Down: owner_->Move(v + owner_->LineSize(), TB_LINEDOWN); break;
    case Qt::Key_PageUp: owner_->Move(v - owner_->PageSize(), TB_PAGEUP); break;
    case Qt::Key_PageDown: owner_->Move(v + owner_->PageSize(), TB_PAGEDOWN); break;
    case Qt::Key_Home: owner_->Move(minimum(), TB_TOP); break;
    case Qt::Key_End: owner_->Move(maximum(), TB_BOTTOM); break;
    default: event->ignore(); return;
  }
  event->accept();
}

void Slider::keyReleaseEvent(QKeyEvent* event) {
  if (owner_ == nullptr) return;
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
      // A held key produces auto-repeat releases between its presses; just the real release ends
      // the tracking.
      if (!event->isAutoRepeat()) owner_->Notice(TB_ENDTRACK);
      event->accept();
      return;
    default: event->ignore();
  }
}

QRect Slider::HandleRect() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

// Maps a pointer position to the value that keeps the grabbed spot of the thumb under the pointer.
// With a groove starting at 5 and 110 long, a thumb 10 long, grab_ 4 and the pointer at 59, at is
// 50 of a span of 100, so a range of 0 to 100 gives 50. Points beyond either end give the end
// value.
int Slider::ValueAt(QPoint point) const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
  const QRect handle = HandleRect();
  const bool horizontal = orientation() == Qt::Horizontal;
  const int length = horizontal ? handle.width() : handle.height();
  const int start = horizontal ? groove.x() : groove.y();
  // The thumb's leading edge can travel the groove's length less its own.
  const int span = (horizontal ? groove.width() : groove.height()) - length;
  const int at = (horizontal ? point.x() : point.y()) - grab_ - start;
  return QStyle::sliderValueFromPosition(minimum(), maximum(), at, span, option.upsideDown);
}

// One page step towards the pressed point, taken at the press and then on each timeout. The
// thumb's place is read anew each time, since the previous step moved it.
void Slider::PageTowards() {
  if (owner_ == nullptr) return;
  const QRect handle = HandleRect();
  if (handle.contains(pressPoint_)) {
    repeat_.stop();
    return;
  }
  const bool horizontal = orientation() == Qt::Horizontal;
  const bool before = horizontal ? pressPoint_.x() < handle.left() : pressPoint_.y() < handle.top();
  // Before the thumb is towards the minimum (left, or top with the minimum at the top).
  if (before)
    owner_->Move(value() - owner_->PageSize(), TB_PAGEUP);
  else
    owner_->Move(value() + owner_->PageSize(), TB_PAGEDOWN);
}

void Slider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || owner_ == nullptr) return;
  setFocus(Qt::MouseFocusReason);
  const QPoint p = event->position().toPoint();
  const QRect handle = HandleRect();
  if (handle.contains(p)) {
    dragging_ = true;
    // Remembered so that the thumb does not jump to put its edge under the pointer at the first
    // move.
    grab_ = orientation() == Qt::Horizontal ? p.x() - handle.x() : p.y() - handle.y();
    setSliderDown(true);
    return;
  }
  paging_ = true;
  pressPoint_ = p;
  // The first step comes at once; the timer then supplies the repeats.
  PageTowards();
  repeat_.start(400);
}

void Slider::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || owner_ == nullptr) return;
  const int v = ValueAt(event->position().toPoint());
  // Pointer moves that stay within the same value send nothing.
  if (v != value()) owner_->Move(v, TB_THUMBTRACK);
}

void Slider::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || owner_ == nullptr) return;
  if (dragging_) {
    dragging_ = false;
    setSliderDown(false);
    owner_->Notice(TB_THUMBPOSITION);
    owner_->Notice(TB_ENDTRACK);
  } else if (paging_) {
    paging_ = false;
    repeat_.stop();
    owner_->Notice(TB_ENDTRACK);
  }
}

}  // namespace

std::unique_ptr<Control> MakeTrackbar(Window& window, QWidget* parent) {
  return std::make_unique<Trackbar>(window, parent);
}

}  // namespace layer::ui
