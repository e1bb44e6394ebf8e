#pragma once
// The widget that shows a window's display and turns the toolkit's input into messages.

#include <QImage>
#include <QMouseEvent>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <mutex>
#include <optional>

#include "layer/display.h"
#include "win/user.h"

namespace layer::host::detail {

class ScreenMirrors;

// Tells the user's moves of the mouse from those the toolkit also reports when a window moves,
// resizes or appears under a pointer that stays where it is (a saver's window going full
// screen): those are no move of the mouse, and a saver would take them for the user.
class PointerMoves {
 public:
  PointerMoves() = default;
  // Where the pointer rests when the window appears: no move until it leaves there.
  explicit PointerMoves(QPoint resting) : last_(resting) {}
  bool Moved(const QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    if (last_ && *last_ == global) return false;
    last_ = global;
    return true;
  }

 private:
  std::optional<QPoint> last_;  // where the pointer was at the last move taken
};

class HostWidget : public QWidget {
 public:
  HostWidget(HWND hwnd, QWidget* parent);
  ~HostWidget() override;

  HWND Handle() const { return hwnd_; }
  // Has what changed on the display repainted now; `whole` repaints all of the widget.
  void PresentNow(bool whole);
  // The display as it is now, as a picture.
  QImage Frame() const;
  // Whether the presenter runs; it rests while nothing on the display is due.
  bool Presenting() const { return presenter_.isActive(); }
  // A full-screen saver's picture on every other screen too (shown), or on its own only.
  void MirrorOnOtherScreens(bool shown);
  // The cursor over this widget changed: its mirrors show it too.
  void CursorChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Tick();
  // Has the display wake the resting presenter when something is drawn on it.
  void Watch(const std::shared_ptr<gfx::Display>& display);
  // An area that could not be painted because a drawing thread held the display.
  void Missed(const QRect& area);

  HWND hwnd_;
  ScreenMirrors* mirrors_ = nullptr;  // a child object, made when first shown
  QSize shown_;                       // the size of the display last presented
  QTimer presenter_;                  // runs while the display has something to present or a thread waits for it
  std::shared_ptr<gfx::Display> watched_;
  bool wasActive_ = false;
  QRegion missed_;             // painted with old pixels; painted again at the next tick
  bool resizeMissed_ = false;  // the display could not follow the last resize yet
  PointerMoves pointer_;
};

// The top-level frame around a window's client: an optional menu bar over the HostWidget.
class FrameWidget : public QWidget {
 public:
  explicit FrameWidget(HWND hwnd);
  HWND Handle() const { return hwnd_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  HWND hwnd_;
  bool wasActive_ = false;
};

// Windows' virtual-key code of a toolkit key, 0 when there is none.
WPARAM VirtualKey(int qtKey);
// The key state of mouse messages.
WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

// The toolkit's input as the messages of `hwnd`, posted; `where` in its client coordinates.
void PostKeyPress(HWND hwnd, const QKeyEvent* event);
void PostKeyRelease(HWND hwnd, const QKeyEvent* event);
void PostMouse(HWND hwnd, UINT msg, const QMouseEvent* event, QPoint where);
// A move, with the WM_SETCURSOR that comes before it.
void PostMouseMove(HWND hwnd, const QMouseEvent* event, QPoint where);
// The message of a button going down or up, 0 for a button without one.
UINT ButtonMessage(Qt::MouseButton button, bool down);

// The cursor shown over the program's windows (SetCursor/ShowCursor).
void ApplyCursor();

}  // namespace layer::host::detail
