// Presenting and input. At the screen's refresh rate (a few times a second while minimised)
// the widget asks its display what changed and has the toolkit repaint that area; painting
// converts the display straight into the toolkit's backing store, so each presented pixel is
// converted once and copied never. When a present finds nothing more to show and no drawing
// thread waits for the next one, the presenter rests until the display wakes it: an idle
// window costs nothing. Input events become posted messages, so the program sees them in its
// own loop in order.

#include "host/widget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QThread>
#include <cstdint>

#include "host/app.h"
#include "host/classes.h"
#include "host/window.h"
#include "layer/host.h"
#include "mirror.h"
#include "paint.h"
#include "queue.h"

namespace layer::host::detail {
namespace {

LPARAM KeyData(const QKeyEvent* event, bool up) {
  LPARAM data = 1 | (static_cast<LPARAM>(event->nativeScanCode() & 0xff) << 16);
  if (event->modifiers() & Qt::AltModifier) data |= 1 << 29;
  if (up) data |= static_cast<LPARAM>(3u << 30);
  if (event->isAutoRepeat()) data |= 1 << 30;
  return data;
}

// On Wayland the toolkit's backing store may hand the next paint a buffer without the last
// frame in it (when the compositor still holds that one, as with a second full-screen window):
// there a present repaints the whole window whenever anything changed, or the parts not drawn
// again would show what that buffer held.
bool PresentsWhole() {
  static const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
  return wayland;
}

void PostActivation(HWND hwnd, bool active, bool* wasActive) {
  if (active == *wasActive) return;
  *wasActive = active;
  Post(hwnd, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
  if (!active && QApplication::activeWindow() == nullptr) Post(hwnd, WM_ACTIVATEAPP, FALSE, 0);
}

}  // namespace

WPARAM VirtualKey(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<WPARAM>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<WPARAM>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + static_cast<WPARAM>(key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
  }
}

WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  WPARAM keys = 0;
  if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
  if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) keys |= MK_CONTROL;
  return keys;
}

void PostKeyPress(HWND hwnd, const QKeyEvent* event) {
  const WPARAM vk = VirtualKey(event->key());
  if (vk == 0 && event->text().isEmpty()) return;
  const bool sys = (event->modifiers() & Qt::AltModifier) != 0;
  Post(hwnd, sys ? WM_SYSKEYDOWN : WM_KEYDOWN,
       vk != 0 ? vk : static_cast<WPARAM>(event->text().at(0).toUpper().unicode()), KeyData(event, false));
  if (!event->text().isEmpty() && event->text().at(0).unicode() < 256)
    Post(hwnd, sys ? WM_SYSCHAR : WM_CHAR, event->text().at(0).unicode(), KeyData(event, false));
}

void PostKeyRelease(HWND hwnd, const QKeyEvent* event) {
  const WPARAM vk = VirtualKey(event->key());
  if (vk == 0) return;
  const bool sys = (event->modifiers() & Qt::AltModifier) != 0;
  Post(hwnd, sys ? WM_SYSKEYUP : WM_KEYUP, vk, KeyData(event, true));
}

UINT ButtonMessage(Qt::MouseButton button, bool down) {
  switch (button) {
    case Qt::LeftButton: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case Qt::RightButton: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case Qt::MiddleButton: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default: return 0;
  }
}

void PostMouse(HWND hwnd, UINT msg, const QMouseEvent* event, QPoint where) {
  const LPARAM at = MAKELPARAM(static_cast<WORD>(where.x()), static_cast<WORD>(where.y()));
  Post(hwnd, msg, MouseKeys(event->buttons(), event->modifiers()), at);
}

void PostMouseMove(HWND hwnd, const QMouseEvent* event, QPoint where) {
  Post(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  PostMouse(hwnd, WM_MOUSEMOVE, event, where);
}

HostWidget::HostWidget(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  presenter_.setTimerType(Qt::PreciseTimer);
  presenter_.setInterval(1000 / RefreshRate());
  connect(&presenter_, &QTimer::timeout, this, [this] { Tick(); });
  presenter_.start();
}

HostWidget::~HostWidget() {
  if (watched_) gfx::SetPresenterWake(*watched_, {});
}

void HostWidget::Watch(const std::shared_ptr<gfx::Display>& display) {
  if (display == watched_) return;
  if (watched_) gfx::SetPresenterWake(*watched_, {});
  watched_ = display;
  // Called from the drawing thread, maybe with the display's lock held: only posts. The wake
  // is cleared before this widget goes, and the toolkit drops what is posted to a gone object.
  gfx::SetPresenterWake(*display, [this] {
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (!presenter_.isActive()) presenter_.start();
        },
        Qt::QueuedConnection);
  });
}

void HostWidget::PresentNow(bool whole) {
  auto display = layer::host::DisplayOf(hwnd_);
  if (!display) return;
  const QSize size(gfx::DisplayWidth(*display), gfx::DisplayHeight(*display));
  if (size != shown_) {
    // A new display: its first present shows all of it.
    shown_ = size;
    whole = true;
  }
  // A drawing thread holds the display: this present is skipped, the next tick tries again.
  const std::optional<gfx::Changes> changes = gfx::TakeChanges(*display);
  if (!changes) {
    if (whole) missed_ = QRegion(rect());
    return;
  }
  if (!missed_.isEmpty()) {
    update(missed_);
    missed_ = QRegion();
  }
  // Only what changed is converted when the toolkit paints.
  QRegion changed;
  if (!changes->rects.empty() && PresentsWhole()) whole = true;
  if (!whole) {
    for (const gfx::DirtyRect& r : changes->rects) changed += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  if (mirrors_ != nullptr && (whole || !changed.isEmpty())) mirrors_->Changed(changed, whole);
  if (whole)
    update();
  else if (!changed.isEmpty())
    update(changed);
}

void HostWidget::MirrorOnOtherScreens(bool shown) {
  if (!shown) {
    if (mirrors_ != nullptr) mirrors_->Hide();
    return;
  }
  if (mirrors_ == nullptr) mirrors_ = new ScreenMirrors(this, hwnd_);
  mirrors_->Show();
}

void HostWidget::CursorChanged() {
  if (mirrors_ != nullptr) mirrors_->SetCursor(cursor());
}

QImage HostWidget::Frame() const {
  auto display = layer::host::DisplayOf(hwnd_);
  if (!display) return {};
  const int w = gfx::DisplayWidth(*display), h = gfx::DisplayHeight(*display);
  QImage frame(w, h, QImage::Format_ARGB32_Premultiplied);
  if (frame.isNull()) return {};
  // A drawing thread that holds the display (one that never reached its end) gets a little
  // while; then there is no frame.
  constexpr int kTries = 20;
  for (int i = 0; i < kTries; ++i) {
    if (gfx::ConvertArea(*display, {0, 0, w, h}, reinterpret_cast<std::uint32_t*>(frame.bits()),
                         static_cast<int>(frame.bytesPerLine())))
      return frame;
    QThread::msleep(10);
  }
  return {};
}

void HostWidget::Tick() {
  // A hidden window is not presented: its presenter stops until it is shown. A minimised one
  // shows nothing either: its presents rest until it is restored, when the toolkit paints it
  // whole anyway.
  if (!isVisible()) {
    presenter_.stop();
    return;
  }
  constexpr int kMinimisedMs = 250;
  const bool minimised = window()->isMinimized();
  const int interval = minimised ? kMinimisedMs : 1000 / RefreshRate();
  if (presenter_.interval() != interval) presenter_.setInterval(interval);
  if (minimised) return;
  if (resizeMissed_) {
    if (auto window = Find(hwnd_); window && !window->destroying) {
      resizeMissed_ = !MakeDisplay(window);
      if (!resizeMissed_) InvalidateRect(hwnd_, nullptr, TRUE);
    } else {
      resizeMissed_ = false;
    }
  }
  PresentNow(false);
  auto display = layer::host::DisplayOf(hwnd_);
  if (!display) return;
  Watch(display);
  if (missed_.isEmpty() && !resizeMissed_ && gfx::RestPresenter(*display)) presenter_.stop();
}

void HostWidget::showEvent(QShowEvent* event) {
  if (!presenter_.isActive()) presenter_.start();
  QWidget::showEvent(event);
}

namespace {

// The backing store the painter draws into, when the display can be converted straight into
// it: a 32-bit image of its own, one device pixel per pixel, reached by a plain offset. Every
// presented pixel is opaque, so its bytes read the same as RGB32, ARGB32 or premultiplied ARGB32.
QImage* DirectTarget(QPainter& painter) {
  QPaintDevice* device = painter.paintEngine() != nullptr ? painter.paintEngine()->paintDevice() : nullptr;
  if (device == nullptr || device->devType() != QInternal::Image) return nullptr;
  auto* image = static_cast<QImage*>(device);
  const QImage::Format format = image->format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
      format != QImage::Format_ARGB32_Premultiplied)
    return nullptr;
  if (image->devicePixelRatio() != 1.0 || !image->isDetached()) return nullptr;
  if (painter.deviceTransform().type() > QTransform::TxTranslate) return nullptr;
  return image;
}

gfx::DirtyRect AreaOf(const QRect& r) { return {r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }

}  // namespace

void HostWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  auto display = layer::host::DisplayOf(hwnd_);
  const QRect shown = display ? QRect(0, 0, gfx::DisplayWidth(*display), gfx::DisplayHeight(*display)) : QRect();
  // Outside the display (none yet, or the widget grew before its display): black.
  for (const QRect& r : event->region().subtracted(shown)) painter.fillRect(r, Qt::black);
  const QRegion inside = event->region().intersected(shown);
  if (inside.isEmpty()) return;
  if (QImage* target = DirectTarget(painter)) {
    const QPointF shift = painter.deviceTransform().map(QPointF(0, 0));
    const QPoint offset(qRound(shift.x()), qRound(shift.y()));
    auto* bits = reinterpret_cast<std::uint32_t*>(target->bits());
    const auto wordsPerRow = static_cast<std::size_t>(target->bytesPerLine() / 4);
    for (const QRect& r : inside) {
      const QRect device = r.translated(offset).intersected(target->rect());
      if (device.isEmpty()) continue;
      std::uint32_t* corner =
          bits + static_cast<std::size_t>(device.top()) * wordsPerRow + static_cast<std::size_t>(device.left());
      // A drawing thread holds the display: the area keeps what it showed until the next tick.
      if (!gfx::ConvertArea(*display, AreaOf(device.translated(-offset)), corner,
                            static_cast<int>(target->bytesPerLine())))
        Missed(r);
    }
    return;
  }
  // Any other device (a grab into a picture): through a picture of the area.
  const QRect area = inside.boundingRect();
  QImage part(area.size(), QImage::Format_ARGB32_Premultiplied);
  if (!gfx::ConvertArea(*display, AreaOf(area), reinterpret_cast<std::uint32_t*>(part.bits()),
                        static_cast<int>(part.bytesPerLine()))) {
    part.fill(Qt::black);
    Missed(area);
  }
  painter.setClipRegion(inside);
  painter.drawImage(area.topLeft(), part);
}

void HostWidget::resizeEvent(QResizeEvent*) {
  auto window = Find(hwnd_);
  if (!window || window->destroying) return;
  if (window->client == this && !ClientResized(window, width(), height())) {
    // A drawing thread holds the display: the next tick resizes it.
    resizeMissed_ = true;
    if (!presenter_.isActive()) presenter_.start();
  }
}

void HostWidget::Missed(const QRect& area) {
  missed_ += area;
  if (!presenter_.isActive()) presenter_.start();
}

void HostWidget::keyPressEvent(QKeyEvent* event) { PostKeyPress(hwnd_, event); }
void HostWidget::keyReleaseEvent(QKeyEvent* event) { PostKeyRelease(hwnd_, event); }

void HostWidget::mouseMoveEvent(QMouseEvent* event) {
  if (pointer_.Moved(event)) PostMouseMove(hwnd_, event, event->position().toPoint());
}

void HostWidget::mousePressEvent(QMouseEvent* event) {
  if (const UINT msg = ButtonMessage(event->button(), true)) PostMouse(hwnd_, msg, event, event->position().toPoint());
}

void HostWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (const UINT msg = ButtonMessage(event->button(), false)) PostMouse(hwnd_, msg, event, event->position().toPoint());
}

void HostWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  auto window = Find(hwnd_);
  const bool dbl = window && window->cls && (window->cls->style & CS_DBLCLKS);
  if (event->button() == Qt::LeftButton && dbl)
    PostMouse(hwnd_, WM_LBUTTONDBLCLK, event, event->position().toPoint());
  else
    mousePressEvent(event);
}

void HostWidget::focusInEvent(QFocusEvent*) { Post(hwnd_, WM_SETFOCUS, 0, 0); }
void HostWidget::focusOutEvent(QFocusEvent*) { Post(hwnd_, WM_KILLFOCUS, 0, 0); }

void HostWidget::changeEvent(QEvent* event) {
  // A child-less top-level (the preview in a foreign window) gets its activation here.
  if (event->type() == QEvent::ActivationChange && isWindow()) PostActivation(hwnd_, isActiveWindow(), &wasActive_);
  QWidget::changeEvent(event);
}

void HostWidget::closeEvent(QCloseEvent* event) {
  // The user closed the window: the program decides (WM_CLOSE), the toolkit does nothing.
  event->ignore();
  Post(hwnd_, WM_CLOSE, 0, 0);
}

FrameWidget::FrameWidget(HWND hwnd) : hwnd_(hwnd) {}

void FrameWidget::closeEvent(QCloseEvent* event) {
  event->ignore();
  Post(hwnd_, WM_CLOSE, 0, 0);
}

void FrameWidget::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }

void FrameWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange) PostActivation(hwnd_, isActiveWindow(), &wasActive_);
  QWidget::changeEvent(event);
}

}  // namespace layer::host::detail

BOOL TranslateMessage(const MSG* lpMsg) {
  // WM_CHAR is posted together with WM_KEYDOWN by the input translation above.
  return lpMsg != nullptr && (lpMsg->message == WM_KEYDOWN || lpMsg->message == WM_SYSKEYDOWN) ? TRUE : FALSE;
}
