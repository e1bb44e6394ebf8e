#pragma once
// Safe points of layer threads (the model is told in win/thread.h). Layer calls use these;
// program code never does.

#include <atomic>

#include "win/types.h"

namespace layer {

namespace detail {
// The calling layer thread's "stop requested" flag; null on threads CreateThread did not make.
extern constinit thread_local const std::atomic<bool>* tStopPending;
// Depth of layer-internal locks the calling thread holds; no safe point acts inside them.
extern constinit thread_local int tNoSafePointDepth;
void StopAtSafePoint();
}  // namespace detail

// Called at the start of a layer call: stops here while the calling thread is suspended and
// never returns when it was terminated. One load and a branch on the common path.
inline void SafePoint() {
  const std::atomic<bool>* pending = detail::tStopPending;
  if (pending && pending->load(std::memory_order_acquire) && detail::tNoSafePointDepth == 0) detail::StopAtSafePoint();
}

// Held by a layer call while it holds its own locks: layer calls nested inside are no safe
// points, so a thread never stops holding one of them.
class NoSafePoint {
 public:
  NoSafePoint() { ++detail::tNoSafePointDepth; }
  ~NoSafePoint() { --detail::tNoSafePointDepth; }
  NoSafePoint(const NoSafePoint&) = delete;
  NoSafePoint& operator=(const NoSafePoint&) = delete;
};

// A lock a thread holds across layer calls (a drawing batch). While the thread is stopped at a
// safe point or blocked in a layer wait it is given up, and taken again before the thread
// returns into program code, so a suspended or sleeping thread never blocks another one.
class YieldableLock {
 public:
  virtual void Release() = 0;
  virtual void Reacquire() = 0;

 protected:
  ~YieldableLock() = default;
};
// The calling thread's held yieldable locks form a stack: push on taking, pop on giving up.
void PushYieldableLock(YieldableLock* lock);
void PopYieldableLock(YieldableLock* lock);

// Marks a blocking wait inside a layer call: the thread counts as stopped for the length of
// the wait, gives up its yieldable locks, and passes a safe point on the way out.
class LayerWait {
 public:
  LayerWait();
  ~LayerWait();
  LayerWait(const LayerWait&) = delete;
  LayerWait& operator=(const LayerWait&) = delete;
};

// Sleeps `ms` milliseconds as a layer wait; a terminated thread wakes at once (and parks).
void LayerSleep(DWORD ms);

// True once TerminateThread has left a thread that was inside a long computation to park at
// its next safe point: it may still run, so nothing it uses may be freed.
bool ThreadsAbandoned();
// Ends the process with `code`: through exit, or, while an abandoned thread may still run,
// with the streams flushed and without the teardown of static objects.
[[noreturn]] void EndProcess(int code);

}  // namespace layer
