// The window's display and presenting it: converting the palette display through its current
// hardware table, or copying the true-colour surface, into the host's 32-bit image.

#include <algorithm>
#include <atomic>
#include <chrono>

#include "convert.h"
#include "display_impl.h"

namespace layer::gfx {

namespace {

// Keeps the screen's size and kind, owns the display's surface and colour table, and hands changed
// pixels to the host as 32-bit rows. Drawing marks areas dirty under the display's mutex; a
// present folds in animated colours, takes and forgets the changed area, converts it and wakes
// waiting threads. Present does this in one blocking call, while TakeChanges and ConvertArea split
// it into a list of areas and their conversion, and give up at once if the mutex is taken. A
// presenter with nothing due rests until new drawing, a new table or a waiter wakes it.
std::atomic<int> gScreenWidth{1024};
std::atomic<int> gScreenHeight{768};
std::atomic<DisplayKind> gScreenKind{DisplayKind::TrueColor};
std::atomic<bool> gScreenSet{false};
std::atomic<void (*)()> gToolkitStarter{nullptr};

// The screen is known once the toolkit runs; asked before that, start it.
void EnsureScreen() {
  // Until SetScreen has run, each query calls the starter again; with no starter installed, the
  // initial 1024 by 768 true-colour values are the answer.
  if (!gScreenSet.load()) StartToolkit();
}

// Converts `box` of the surface into `out`, whose first pixel is the box's top-left corner.
void ConvertRows(const Surface& s, const Box& box, std::uint32_t* out, int outPitch) {
  const int width = box.right - box.left;
  // The pitch is in bytes but `out` steps in 32-bit words, so the callers make sure it divides by
  // 4.
  const std::size_t outWords = static_cast<std::size_t>(outPitch / 4);
  if (s.format == PixelFormat::Rgb32) {
    for (int y = box.top; y < box.bottom; ++y) {
      const std::uint32_t* src = s.Row<std::uint32_t>(y) + box.left;
      std::uint32_t* dst = out + static_cast<std::size_t>(y - box.top) * outWords;
      for (int x = 0; x < width; ++x) dst[x] = src[x] | 0xff000000u;
    }
    return;
  }
  const IndexTable table(s.colours);
  for (int y = box.top; y < box.bottom; ++y) {
    const std::uint8_t* src = s.Row<std::uint8_t>(y) + box.left;
    std::uint32_t* dst = out + static_cast<std::size_t>(y - box.top) * outWords;
    table.ConvertRow(src, dst, width);
  }
}

// One more present: wakes the drawing threads that pace themselves on it (WaitForNextPresent).
// Display lock held by the caller; waiters wake once it is released.
void NotePresented(Display& display) {
  // The count, not the notification, is what WaitForNextPresent tests, so a spurious wake-up is
  // not taken for a present.
  ++display.presents;
  display.presented.notify_all();
}

// What changed since the last look, forgotten: all of a palette display whose table changed.
// Display lock held by the caller.
ChangedArea TakeChangedArea(Display& display) {
  Surface& s = display.surface;
  ChangedArea changed = s.dirty;
  if (display.kind == DisplayKind::Palette8 && display.tableChanged) {
    changed.Clear();
    changed.Add(s.Bounds());
  }
  s.dirty.Clear();
  // Cleared for true-colour displays too, where it adds no area: RestPresenter refuses to rest
  // while it is set.
  display.tableChanged = false;
  return changed;
}

DirtyRect RectOf(const Box& b) { return {b.left, b.top, b.right, b.bottom}; }

}  // namespace

Display::Display(int width, int height, DisplayKind k)
    : kind(k),
      surface(Surface::Make(width, height, k == DisplayKind::Palette8 ? PixelFormat::Index8 : PixelFormat::Rgb32)) {}

void Display::SetAnimated(const std::array<std::uint32_t, 236>& colours, const std::bitset<236>& keep) {
  {
    std::lock_guard lock(animatedMutex_);
    for (std::size_t i = 0; i < colours.size(); ++i)
      if (!keep[i]) animated_[i] = colours[i];
    animatedPending_.store(true);
  }
  // After the store: RestPresenter looks at animatedPending_ after it marks the display resting,
  // so one of the two sees the other.
  if (presenterResting.load()) WakePresenter();
}

void Display::WakeIfDue() {
  if (!presenterResting.load(std::memory_order_relaxed)) return;
  if (!surface.dirty.Empty() || tableChanged || presentWaiters > 0) WakePresenter();
}

void Display::WakePresenter() {
  // The exchange lets just one of several simultaneous callers run the callback for each rest.
  if (!presenterResting.exchange(false)) return;
  std::lock_guard lock(wakeMutex_);
  // Runs under wakeMutex_, so the callback must not call SetPresenterWake; in return, a replaced
  // callback is no longer running once SetPresenterWake returns.
  if (wake_) wake_();
}

void Display::SetPresenterWake(std::function<void()> wake) {
  std::lock_guard lock(wakeMutex_);
  wake_ = std::move(wake);
}

void Display::AwaitPresent(int limitMs) {
  std::unique_lock lock(mutex);
  // Waiting releases the mutex, which is what lets the host's try_to_lock succeed. TakeChanges
  // clears the flag and then notifies; after a timeout the flag simply stays set.
  presented.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return !presentWanted.load(); });
}

void Display::SyncTable() {
  // This look takes no second lock when nothing was animated; a change stored just after it stays
  // pending for the next holder of the mutex.
  if (!animatedPending_.load()) return;
  std::lock_guard lock(animatedMutex_);
  // Only a table that really changed makes the whole display due for presenting.
  const auto first = surface.colours.begin() + 10;
  if (!std::equal(animated_.begin(), animated_.end(), first)) {
    std::copy(animated_.begin(), animated_.end(), first);
    tableChanged = true;
  }
  // Cleared while animatedMutex_ is still held, so a SetAnimated that comes later sets it again
  // and its colours are not lost.
  animatedPending_.store(false, std::memory_order_relaxed);
}

bool ResizeDisplay(Display& display, int width, int height) {
  width = std::clamp(width, 0, kMaxSurfaceSide);
  height = std::clamp(height, 0, kMaxSurfaceSide);
  std::unique_lock lock(display.mutex, std::try_to_lock);
  // False means a drawing thread holds the display and nothing was resized; the caller has to try
  // again.
  if (!lock.owns_lock()) return false;
  Surface& old = display.surface;
  if (old.width == width && old.height == height) return true;
  Surface next = Surface::Make(width, height, old.format);
  next.colours = old.colours;
  // Keeps the overlapping top-left part: going from 640x480 to 800x400 copies 640 columns of 400
  // rows.
  const int w = std::min(width, old.width), h = std::min(height, old.height);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) next.Set(x, y, old.Get(x, y));
  next.dirty.Add(next.Bounds());
  display.surface = std::move(next);
  display.tableChanged = true;
  display.WakeIfDue();
  return true;
}

ScreenSize CurrentScreenSize() {
  EnsureScreen();
  return {gScreenWidth.load(), gScreenHeight.load()};
}

DisplayKind CurrentScreenKind() {
  EnsureScreen();
  return gScreenKind.load();
}

void SetToolkitStarter(void (*start)()) { gToolkitStarter = start; }

void StartToolkit() {
  if (auto start = gToolkitStarter.load()) start();
}

void SetScreen(int width, int height, DisplayKind kind) {
  gScreenWidth = std::clamp(width, 1, kMaxSurfaceSide);
  gScreenHeight = std::clamp(height, 1, kMaxSurfaceSide);
  gScreenKind = kind;
  // Stored last, so a thread that sees it set also reads the size and kind stored before it.
  gScreenSet = true;
}

std::shared_ptr<Display> CreateDisplay(int width, int height, DisplayKind kind) {
  // Sizes out of range are refused here, not clamped as in ResizeDisplay; zero is accepted.
  if (width < 0 || height < 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) return nullptr;
  return std::make_shared<Display>(width, height, kind);
}

DirtyRect Present(Display& display, std::uint32_t* out, int outPitch) {
  std::lock_guard lock(display.mutex);
  display.SyncTable();
  Surface& s = display.surface;
  // Checked before the changes are taken, so a call with an unusable buffer leaves them due for
  // the next present.
  if (!out || outPitch < s.width * 4 || outPitch % 4 != 0) return {};
  const ChangedArea changed = TakeChangedArea(display);
  // `out` is the image of the whole surface. With a pitch of 4096 bytes, a box at left 3, top 2
  // starts at word 2 * 1024 + 3 = 2051.
  for (const Box& box : changed.Boxes())
    ConvertRows(s, box, out + static_cast<std::size_t>(box.top) * static_cast<std::size_t>(outPitch / 4) + box.left,
                outPitch);
  NotePresented(display);
  return RectOf(changed.Bounds());
}

// The areas returned are already forgotten by the display, so the caller must convert each of them
// with ConvertArea, and repeat a call that found the display busy. An empty list means nothing
// changed, no value means busy.
std::optional<Changes> TakeChanges(Display& display) {
  std::unique_lock lock(display.mutex, std::try_to_lock);
  if (!lock.owns_lock()) {
    display.presentWanted = true;
    return std::nullopt;
  }
  // Cleared before NotePresented, so a thread in AwaitPresent finds its condition met when it is
  // notified.
  display.presentWanted = false;
  display.SyncTable();
  const ChangedArea changed = TakeChangedArea(display);
  NotePresented(display);
  Changes changes;
  for (const Box& box : changed.Boxes()) changes.rects.push_back(RectOf(box));
  return changes;
}

// Converts the pixels as they are now and leaves the dirty area alone; anything drawn since
// TakeChanges is reported again by the next one. An empty rectangle means nothing was converted.
std::optional<DirtyRect> ConvertArea(Display& display, DirtyRect area, std::uint32_t* out, int outPitch) {
  std::unique_lock lock(display.mutex, std::try_to_lock);
  if (!lock.owns_lock()) {
    display.presentWanted = true;
    return std::nullopt;
  }
  display.SyncTable();
  const Surface& s = display.surface;
  const Box wanted{area.left, area.top, area.right, area.bottom};
  const Box box = Intersect(wanted, s.Bounds());
  if (!out || box.Empty() || outPitch % 4 != 0 || outPitch < (wanted.right - wanted.left) * 4) return DirtyRect{};
  // Here `out` starts at the corner of the requested area, not of the surface. An area from (-5,
  // -2) is cut to (0, 0), so writing starts 2 rows and 5 pixels in.
  const std::size_t skip = static_cast<std::size_t>(box.top - wanted.top) * static_cast<std::size_t>(outPitch / 4) +
                           static_cast<std::size_t>(box.left - wanted.left);
  ConvertRows(s, box, out + skip, outPitch);
  return DirtyRect{box.left, box.top, box.right, box.bottom};
}

bool WaitForNextPresent(Display& display, int timeoutMs) {
  std::unique_lock lock(display.mutex);
  const std::uint64_t seen = display.presents;
  ++display.presentWaiters;
  // Called after the waiter is counted, since the count alone makes a present due even when
  // nothing was drawn.
  display.WakeIfDue();
  const bool came =
      display.presented.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return display.presents != seen; });
  --display.presentWaiters;
  return came;
}

void SetPresenterWake(Display& display, std::function<void()> wake) { display.SetPresenterWake(std::move(wake)); }

bool RestPresenter(Display& display) {
  std::unique_lock lock(display.mutex, std::try_to_lock);
  if (!lock.owns_lock()) return false;
  display.SyncTable();
  // Checked under the mutex that drawing holds, so nothing can become due this way between the
  // check and the store below; animation, which skips that mutex, is checked afterwards.
  if (!display.surface.dirty.Empty() || display.tableChanged || display.presentWaiters > 0) return false;
  display.presenterResting.store(true);
  // A palette animated meanwhile (SetAnimated stores, then looks at presenterResting).
  if (display.AnimationPending()) {
    display.presenterResting.store(false);
    return false;
  }
  return true;
}

// Waits for the display and leaves the dirty area as it is, so a snapshot takes nothing from the
// next present. Pixels are surface values, row by row from the top, to be read through `colours`
// on a palette display.
Snapshot TakeSnapshot(Display& display) {
  std::lock_guard lock(display.mutex);
  display.SyncTable();
  const Surface& s = display.surface;
  Snapshot shot;
  shot.width = s.width;
  shot.height = s.height;
  shot.colours = s.colours;
  shot.pixels.reserve(static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height));
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) shot.pixels.push_back(s.Get(x, y));
  return shot;
}

int DisplayWidth(const Display& display) { return display.surface.width; }
int DisplayHeight(const Display& display) { return display.surface.height; }
DisplayKind KindOf(const Display& display) { return display.kind; }

}  // namespace layer::gfx
