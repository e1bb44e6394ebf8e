#pragma once
// The shared state of one layer thread: its suspension, termination and exit, guarded by one
// mutex, with one condition variable for every change.

#include <sys/types.h>
#include <time.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "win/thread.h"

namespace layer::threads {

struct ThreadState {
  DWORD id = 0;
  LPTHREAD_START_ROUTINE start = nullptr;
  LPVOID parameter = nullptr;

  std::mutex mutex;
  std::condition_variable changed;
  int suspendCount = 0;
  bool terminate = false;
  DWORD terminateCode = 0;
  // In program code: neither stopped at a safe point, nor blocked in a layer wait, nor ended.
  bool running = false;
  bool finished = false;
  bool abandoned = false;  // terminated inside a long computation, not parked yet
  DWORD exitCode = STILL_ACTIVE;
  // suspendCount > 0 || terminate, read without the mutex at every safe point.
  std::atomic<bool> pending{false};

  // Set by the thread itself before it runs program code.
  std::atomic<pid_t> tid{0};
  std::atomic<bool> hasCpuClock{false};
  clockid_t cpuClock{};
  std::atomic<int> priority{THREAD_PRIORITY_NORMAL};

  void UpdatePending() { pending.store(suspendCount > 0 || terminate, std::memory_order_release); }
};

// The thread behind a handle (or the current-thread pseudo-handle); null when there is none.
std::shared_ptr<ThreadState> Resolve(HANDLE handle);

// A layer thread starting and ending on the Linux thread `tid`: its priority and the process
// class are applied to it, and later changes of the class reach it.
void RegisterThread(ThreadState& state, pid_t tid);
void UnregisterThread(pid_t tid);

}  // namespace layer::threads
