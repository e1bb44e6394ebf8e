/*
 * Copies a saver window's display into one shared 32-bit image, which a frameless window on each
 * further screen paints scaled to fit. ScreenMirrors::Changed gathers changed areas in a pending
 * region; Copy converts them rectangle by rectangle and tells the mirrors what to repaint, leaving
 * what could not be converted to a timer. Input goes the other way: a mirror maps pointer
 * positions back to display coordinates and posts messages to the saver's window. Changes count
 * only between Show and Hide, and Hide deletes the mirrors before it drops the image they point
 * to.
 */
#include "mirror.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdint>

#include "host/widget.h"
#include "layer/display.h"
#include "layer/host.h"
#include "queue.h"

namespace layer::host::detail {

// One monitor's copy of the saver's picture, letterboxed in black where the monitor's shape
// differs. Input goes to the saver window in its own coordinates, as if it had been there.
class MirrorWidget : public QWidget {
 public:
  // `picture` is borrowed: it points at the ScreenMirrors member, which is assigned anew when the
  // display changes size, so the mirror sees the new image through the same pointer. It must not
  // outlive that object.
  MirrorWidget(QScreen* screen, const QImage* picture, HWND hwnd)
      : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
        screen_(screen),
        picture_(picture),
        hwnd_(hwnd),
        pointer_(QCursor::pos()) {
    // paintEvent covers every exposed pixel with either black or picture, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // The saver's window keeps the activation: a saver may take losing it for the user.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Without tracking, Qt reports moves only while a button is held down.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Screen Saver"));
    setGeometry(screen->geometry());
    // Forces the native window into being; until then windowHandle() is null and the next line
    // would dereference it.
    winId();
    windowHandle()->setScreen(screen);
  }

  QScreen* Screen() const { return screen_; }

  // The display's area `area` changed: the part of this widget that shows it is painted again.
  void Changed(const QRect& area) {
    const QRect shown = Target();
    if (shown.isEmpty() || picture_->isNull()) return;
    // An 800x600 picture on a 1920x1080 screen is shown 1440x1080 at x = 240, a scale of 1.8. A
    // 5x5 area at (10, 10) covers 258 to 267 across, and the rectangle below starts at 257 and is
    // 12 wide.
    const double sx = shown.width() / static_cast<double>(picture_->width());
    const double sy = shown.height() / static_cast<double>(picture_->height());
    // Scaled pixels may reach one more pixel on each side.
    const QRect mapped(shown.left() + static_cast<int>(area.left() * sx) - 1,
                       shown.top() + static_cast<int>(area.top() * sy) - 1, static_cast<int>(area.width() * sx) + 3,
                       static_cast<int>(area.height() * sy) + 3);
    update(mapped.intersected(shown));
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    const QRect shown = Target();
    for (const QRect& r : event->region().subtracted(shown)) painter.fillRect(r, Qt::black);
    if (shown.isEmpty()) return;
    const QRegion inside = event->region().intersected(shown);
    // At equal size the exposed rectangles are copied unscaled; taking off the picture's corner
    // turns widget coordinates into picture coordinates.
    if (shown.size() == picture_->size()) {
      for (const QRect& r : inside) painter.drawImage(r.topLeft(), *picture_, r.translated(-shown.topLeft()));
      return;
    }
    // Nearest pixels, as the saver drew them: a picture of blocks stays one of blocks.
    painter.setClipRegion(inside);
    painter.drawImage(shown, *picture_);
  }

  void keyPressEvent(QKeyEvent* event) override { PostKeyPress(hwnd_, event); }
  void keyReleaseEvent(QKeyEvent* event) override { PostKeyRelease(hwnd_, event); }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (pointer_.Moved(event)) PostMouseMove(hwnd_, event, ToSaver(event->position()));
  }
  void mousePressEvent(QMouseEvent* event) override {
    // A button without a message of its own yields 0, and nothing is posted.
    if (const UINT msg = ButtonMessage(event->button(), true)) PostMouse(hwnd_, msg, event, ToSaver(event->position()));
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (const UINT msg = ButtonMessage(event->button(), false))
      PostMouse(hwnd_, msg, event, ToSaver(event->position()));
  }
  void closeEvent(QCloseEvent* event) override {
    // The mirror stays open: the close request is handed to the saver's window, and the mirror
    // goes when ScreenMirrors deletes it.
    event->ignore();
    Post(hwnd_, WM_CLOSE, 0, 0);
  }

 private:
  // Where the picture goes: as large as fits, its shape kept, centred.
  QRect Target() const {
    // An empty rectangle means there is no picture to place: paintEvent then paints all black,
    // Changed does nothing and ToSaver leaves the position unscaled.
    if (picture_->isNull() || width() <= 0 || height() <= 0) return {};
    const QSize fitted = picture_->size().scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
  }

  // The inverse of the scaling in Target. With 800x600 shown at 1440x1080 from x = 240, a click at
  // (960, 540) becomes (400, 300). One in the left bar at x = 100 would come out at about -78 and
  // is clamped to 0, so the saver gets only positions inside its picture.
  QPoint ToSaver(QPointF at) const {
    const QRect shown = Target();
    if (shown.isEmpty()) return at.toPoint();
    const double x = (at.x() - shown.left()) * picture_->width() / shown.width();
    const double y = (at.y() - shown.top()) * picture_->height() / shown.height();
    return QPoint(static_cast<int>(std::clamp(x, 0.0, picture_->width() - 1.0)),
                  static_cast<int>(std::clamp(y, 0.0, picture_->height() - 1.0)));
  }

  QScreen* screen_;
  const QImage* picture_;
  HWND hwnd_;
  PointerMoves pointer_;
};

ScreenMirrors::ScreenMirrors(QWidget* saver, HWND hwnd) : QObject(saver), saver_(saver), hwnd_(hwnd) {
  // A drawing thread that held the display when a change was to be copied: tried again soon.
  retry_.setSingleShot(true);
  retry_.setInterval(10);
  connect(&retry_, &QTimer::timeout, this, [this] { Copy(); });
}

// The mirrors are top-level widgets without a parent, so Qt would not delete them along with this
// object.
ScreenMirrors::~ScreenMirrors() { Hide(); }

void ScreenMirrors::Show() {
  if (shown_) return;
  shown_ = true;
  for (QScreen* screen : QGuiApplication::screens()) Add(screen);
  // The connections are kept so that Hide can cut them; otherwise a screen plugged in later would
  // still get a mirror.
  follow_.push_back(connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* s) { Add(s); }));
  follow_.push_back(connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this](QScreen* s) { Remove(s); }));
  Changed({}, true);
}

void ScreenMirrors::Hide() {
  if (!shown_) return;
  shown_ = false;
  for (auto& connection : follow_) disconnect(connection);
  follow_.clear();
  for (auto& mirror : mirrors_) delete mirror.data();
  mirrors_.clear();
  // Released only after the mirrors that point to it are gone. A retry that still fires finds a
  // null picture and returns from Copy.
  picture_ = QImage();
}

void ScreenMirrors::Add(QScreen* screen) {
  // The saver's own screen needs no mirror.
  if (screen == nullptr || screen == saver_->screen()) return;
  for (const auto& mirror : mirrors_)
    if (mirror && mirror->Screen() == screen) return;
  auto* mirror = new MirrorWidget(screen, &picture_, hwnd_);
  mirror->setCursor(saver_->cursor());
  // Not showFullScreen(): that also activates the window.
  mirror->setWindowState(Qt::WindowFullScreen);
  mirror->show();
  mirrors_.emplace_back(mirror);
}

void ScreenMirrors::Remove(QScreen* screen) {
  for (auto it = mirrors_.begin(); it != mirrors_.end();) {
    // An entry whose widget is already gone is dropped too; deleting its null pointer does
    // nothing.
    if (!*it || (*it)->Screen() == screen) {
      delete it->data();
      it = mirrors_.erase(it);
    } else {
      ++it;
    }
  }
}

void ScreenMirrors::SetCursor(const QCursor& cursor) {
  for (const auto& mirror : mirrors_)
    if (mirror) mirror->setCursor(cursor);
}

void ScreenMirrors::Changed(const QRegion& area, bool whole) {
  if (!shown_ || mirrors_.empty()) return;
  auto display = layer::host::DisplayOf(hwnd_);
  if (!display) return;
  const QSize size(gfx::DisplayWidth(*display), gfx::DisplayHeight(*display));
  // Also true at the first change after Show, when the picture is still null. A new image holds
  // nothing of the display, so all of it must be copied.
  if (picture_.size() != size) {
    picture_ = QImage(size, QImage::Format_RGB32);
    picture_.fill(Qt::black);
    whole = true;
  }
  // Cut to the picture first, because Copy turns each rectangle's corner into a pixel address.
  pending_ += whole ? QRegion(picture_.rect()) : area.intersected(picture_.rect());
  Copy();
}

void ScreenMirrors::Copy() {
  if (pending_.isEmpty() || picture_.isNull()) return;
  auto display = layer::host::DisplayOf(hwnd_);
  if (!display) return;
  auto* bits = reinterpret_cast<std::uint32_t*>(picture_.bits());
  // Rows are stepped in 32-bit pixels, while ConvertArea is given the row length in bytes.
  const auto wordsPerRow = static_cast<std::size_t>(picture_.bytesPerLine() / 4);
  QRegion left;
  for (const QRect& r : pending_) {
    std::uint32_t* corner = bits + static_cast<std::size_t>(r.top()) * wordsPerRow + static_cast<std::size_t>(r.left());
    // QRect's right() and bottom() are the last pixel inside: left 10 and width 5 give 14, so one
    // is added for the exclusive edge.
    if (!gfx::ConvertArea(*display, {r.left(), r.top(), r.right() + 1, r.bottom() + 1}, corner,
                          static_cast<int>(picture_.bytesPerLine()))) {
      left += r;
      continue;
    }
    for (const auto& mirror : mirrors_)
      if (mirror) mirror->Changed(r);
  }
  // Only the failed rectangles stay pending, and the timer calls Copy again until none are left.
  pending_ = left;
  if (!pending_.isEmpty()) retry_.start();
}

}  // namespace layer::host::detail
