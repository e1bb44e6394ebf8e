#pragma once
// A window of another program that a saver draws in (a preview area, a screen-saver daemon's
// window). A connection of its own to the X server reports the window's size, its changes and
// its end; under any other platform there is no such window.

#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace layer::host::detail {

class ForeignParent {
 public:
  // Watches the X11 window `id`; null when there is no X11 display or no such window.
  static std::unique_ptr<ForeignParent> Watch(std::uint64_t id);
  ForeignParent(const ForeignParent&) = delete;
  ForeignParent& operator=(const ForeignParent&) = delete;
  ~ForeignParent();

  QSize Size() const { return size_; }
  // Called from the event loop when the window's size changes and when it is destroyed.
  void OnResize(std::function<void(QSize)> handler) { onResize_ = std::move(handler); }
  void OnGone(std::function<void()> handler) { onGone_ = std::move(handler); }

 private:
  ForeignParent(void* display, unsigned long window, QSize size);
  void ReadEvents();

  void* display_;  // the Display of our own connection
  unsigned long window_;
  QSize size_;
  bool gone_ = false;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::function<void(QSize)> onResize_;
  std::function<void()> onGone_;
};

}  // namespace layer::host::detail
