#pragma once
// The widget that shows a window's display and turns the toolkit's input into messages.

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <mutex>

#include "win/user.h"

namespace layer::host::detail {

class HostWidget : public QWidget {
 public:
  HostWidget(HWND hwnd, QWidget* parent);

  HWND Handle() const { return hwnd_; }
  // Presents what changed on the display into the frame now; `whole` repaints all of the widget.
  void PresentNow(bool whole);
  // The last frame presented (after PresentNow, the display as it is).
  QImage Frame() const { return frame_; }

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

 private:
  void Tick();
  void PostMouse(UINT msg, const QMouseEvent* event);

  HWND hwnd_;
  QImage frame_;
  QTimer presenter_;
  bool wasActive_ = false;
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

// The cursor shown over the program's windows (SetCursor/ShowCursor).
void ApplyCursor();

}  // namespace layer::host::detail
