#pragma once
// A saver over several monitors: its window covers one of them and shows what it draws there;
// every other monitor shows the same picture, scaled to fit, in a window of its own whose input
// goes to the saver. So each monitor has one whole picture, and one saver writes its files.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "win/user.h"

class QScreen;

namespace layer::host::detail {

class MirrorWidget;

class ScreenMirrors : public QObject {
 public:
  // `saver` is the widget that shows the saver's display; the mirrors go with it.
  explicit ScreenMirrors(QWidget* saver, HWND hwnd);
  ~ScreenMirrors() override;

  // A mirror on every screen but the saver's, following screens that come and go; and none.
  void Show();
  void Hide();
  // Part of the display changed (display coordinates); `whole` for all of it.
  void Changed(const QRegion& area, bool whole);
  void SetCursor(const QCursor& cursor);

 private:
  void Add(QScreen* screen);
  void Remove(QScreen* screen);
  // Converts what changed into the picture the mirrors show, and has them paint it.
  void Copy();

  QWidget* saver_;
  HWND hwnd_;
  bool shown_ = false;
  QImage picture_;   // the display as last copied, shared by every mirror
  QRegion pending_;  // changed on the display, not yet copied
  QTimer retry_;
  std::vector<QPointer<MirrorWidget>> mirrors_;
  std::vector<QMetaObject::Connection> follow_;
};

}  // namespace layer::host::detail
