#pragma once
// The window's display: its surface (for the palette display an 8-bit surface whose colour
// table is the 256-entry hardware lookup table) and what changed since the last present.

#include <array>
#include <atomic>
#include <bitset>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "layer/display.h"
#include "objects.h"
#include "surface.h"

namespace layer::gfx {

class Display {
 public:
  Display(int width, int height, DisplayKind kind);

  // Guards the surface, the realised palette, tableChanged and the present counts; held by one
  // GDI call, one drawing batch or one present.
  std::mutex mutex;
  const DisplayKind kind;
  Surface surface;
  bool tableChanged = true;               // the hardware table changed since the last present
  std::weak_ptr<PaletteObject> realised;  // the palette whose entries fill entries 10..245

  // The animated entries 10..245 as AnimatePalette leaves them. They have a small lock of their
  // own, so that animating never waits for drawing; whoever holds `mutex` next folds them into
  // the surface's table (SyncTable).
  // Entries whose `keep` bit is set stay as they are.
  void SetAnimated(const std::array<std::uint32_t, 236>& colours, const std::bitset<236>& keep);
  // The palette realised last, for AnimatePalette to compare against without the lock; never
  // dereferenced.
  std::atomic<const void*> realisedId{nullptr};
  // With `mutex` held.
  void SyncTable();
  bool AnimationPending() const { return animatedPending_.load(); }
  std::uint64_t presents = 0;         // presents so far; under mutex
  std::condition_variable presented;  // notified after each present
  int presentWaiters = 0;             // threads in WaitForNextPresent; under mutex

  // The host's presenter rests while nothing is due (RestPresenter). With `mutex` held: wakes it
  // when it rests and something drawn, a new table or a waiter is due now.
  void WakeIfDue();
  // Wakes a resting presenter; any thread, any lock.
  void WakePresenter();
  void SetPresenterWake(std::function<void()> wake);
  std::atomic<bool> presenterResting{false};

  // Set when the host's present found the display held by a drawing thread; the next drawing
  // batch lets the host in first (AwaitPresent), so that back-to-back steps cannot keep every
  // present out. Cleared by a present that got through.
  std::atomic<bool> presentWanted{false};
  // Without `mutex`: waits up to `limitMs` for a wanted present to get through.
  void AwaitPresent(int limitMs);

 private:
  std::mutex wakeMutex_;
  std::function<void()> wake_;  // under wakeMutex_
  std::mutex animatedMutex_;
  std::array<std::uint32_t, 236> animated_{};
  std::atomic<bool> animatedPending_{false};
};

// The size GetDeviceCaps reports as the screen's (HORZRES, VERTRES).
struct ScreenSize {
  int width;
  int height;
};
ScreenSize CurrentScreenSize();
DisplayKind CurrentScreenKind();

// Runs the toolkit starter a program with windows installs (SetToolkitStarter), if any.
void StartToolkit();

}  // namespace layer::gfx
