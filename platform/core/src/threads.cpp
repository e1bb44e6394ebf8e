#include "layer/threads.h"

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

#include "layer/handles.h"
#include "thread_state.h"
#include "win/system.h"
#include "win/thread.h"

namespace layer::detail {
// Points at the calling layer thread's pending flag; null on other threads, which are never asked
// to stop.
constinit thread_local const std::atomic<bool>* tStopPending = nullptr;
// While above zero, LayerWait does not report the thread as stopped.
constinit thread_local int tNoSafePointDepth = 0;
}  // namespace layer::detail

namespace layer::threads {
namespace {

using Lock = std::unique_lock<std::mutex>;
using std::chrono::milliseconds;

constinit thread_local ThreadState* tSelf = nullptr;
// Counts nested LayerWaits, so that only the outermost one changes the running flag.
constinit thread_local int tWaitDepth = 0;
constinit thread_local DWORD tThreadId = 0;
// Locks this thread gives up while it is stopped or waiting, in the order they were pushed.
thread_local std::vector<YieldableLock*> tYieldable;
std::atomic<DWORD> gNextThreadId{1};

const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));

// Last pushed goes first; ReacquireYieldables takes them back in push order, which keeps the
// locking order the same as before.
void ReleaseYieldables() {
  for (auto it = tYieldable.rbegin(); it != tYieldable.rend(); ++it) (*it)->Release();
}

void ReacquireYieldables() {
  for (YieldableLock* lock : tYieldable) lock->Reacquire();
}

// Threads terminated inside a long computation: they run on until their next safe point.
std::atomic<int> gAbandoned{0};

// Ends the thread's life as far as program code is concerned: from here on it only waits.
[[noreturn]] void Park(ThreadState& s, Lock& lock, DWORD code) {
  if (std::exchange(s.abandoned, false)) --gAbandoned;
  if (!s.finished) {
    s.finished = true;
    s.exitCode = code;
  }
  s.running = false;
  s.changed.notify_all();
  for (;;) s.changed.wait(lock);
}

// With the lock held and the thread not running: waits out a suspension, parks for good on
// termination, and returns with the thread running program code again.
void WaitToRun(ThreadState& s, Lock& lock) {
  // Termination overrides suspension, otherwise a suspended thread could not be ended.
  s.changed.wait(lock, [&] { return s.suspendCount == 0 || s.terminate; });
  if (s.terminate) Park(s, lock, s.terminateCode);
  // Set under the same mutex as the test above, so a new suspension either is seen by it or finds
  // the thread running and waits.
  s.running = true;
}

// The processor time the thread has used, in milliseconds (0 when unknown).
std::int64_t CpuMs(const ThreadState& s) {
  timespec ts{};
  if (!s.hasCpuClock.load() || ::clock_gettime(s.cpuClock, &ts) != 0) return 0;
  // For example 2 s and 345678901 ns give 2345 ms.
  return std::int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

// Waits until the thread is out of program code. False for a runaway: a thread that has spent
// kSafePointBound ms of processor time (or ten times that in all) without a safe point. A
// thread that merely gets no processor on a busy machine is waited for.
bool WaitUntilStopped(ThreadState& s) {
  Lock lock(s.mutex);
  const std::int64_t cpuStart = CpuMs(s);
  const auto wallEnd = std::chrono::steady_clock::now() + milliseconds(10 * kSafePointBound);
  while (s.running && !s.finished) {
    // A runaway sends no notification, so the wait wakes every 20 ms to check the bounds. Without
    // a processor clock only the wall-time bound can trigger.
    s.changed.wait_for(lock, milliseconds(20));
    if (!s.running || s.finished) break;
    if (CpuMs(s) - cpuStart > kSafePointBound || std::chrono::steady_clock::now() > wallEnd) return false;
  }
  return true;
}

[[noreturn]] void EndRunaway() {
  std::fputs("a thread to be stopped reached no safe point; the process ends\n", stderr);
  // _Exit runs no exit handlers or static destructors, which could block on something the runaway
  // still holds.
  std::_Exit(0);
}

// How long TerminateThread waits for a running thread to reach a safe point before it leaves
// it to park there by itself: the caller has waited its own limit for the thread already.
constexpr auto kTerminateWait = milliseconds(100);

// Waits until the thread is out of program code, at most kTerminateWait.
bool WaitBrieflyUntilStopped(ThreadState& s) {
  Lock lock(s.mutex);
  return s.changed.wait_for(lock, kTerminateWait, [&] { return !s.running || s.finished; });
}

void Finish(ThreadState& s, DWORD code) {
  Lock lock(s.mutex);
  if (std::exchange(s.abandoned, false)) --gAbandoned;
  if (!s.finished) {
    s.finished = true;
    s.exitCode = code;
  }
  s.running = false;
  s.changed.notify_all();
}

void Run(const std::shared_ptr<ThreadState>& s) {
  // These must be set before program code runs, since safe points and waits find the thread
  // through them.
  tSelf = s.get();
  detail::tStopPending = &s->pending;
  tThreadId = s->id;
  clockid_t clock{};
  if (::pthread_getcpuclockid(::pthread_self(), &clock) == 0) {
    s->cpuClock = clock;
    // Set after cpuClock is written: CpuMs reads the clock only once it sees this flag.
    s->hasCpuClock = true;
  }
  RegisterThread(*s, ::gettid());
  {
    Lock lock(s->mutex);
    // A thread created suspended stays here. Until it passes, running is false, so SuspendThread
    // and TerminateThread need not wait for it.
    WaitToRun(*s, lock);
  }
  const DWORD code = s->start(s->parameter);
  // Done while the Linux id is still this thread's; a later thread may get the same number and
  // must not find the old priority.
  UnregisterThread(::gettid());
  Finish(*s, code);
}

class ThreadObject final : public WaitableObject {
 public:
  explicit ThreadObject(std::shared_ptr<ThreadState> state) : state_(std::move(state)) {}
  const std::shared_ptr<ThreadState>& state() const { return state_; }

  bool Wait(DWORD ms) override {
    ThreadState& s = *state_;
    Lock lock(s.mutex);
    // The end is not consumed by a wait: further waits succeed at once, and a wait of 0 ms is a
    // plain poll.
    const auto done = [&] { return s.finished; };
    if (ms == INFINITE) {
      s.changed.wait(lock, done);
      return true;
    }
    return s.changed.wait_for(lock, milliseconds(ms), done);
  }

 private:
  std::shared_ptr<ThreadState> state_;
};

}  // namespace

// The pseudo-handle gives a pointer that owns nothing, so it must not be kept beyond the calling
// thread. A real handle gives a counted reference, which stays valid after the thread has ended.
std::shared_ptr<ThreadState> Resolve(HANDLE handle) {
  if (handle == kCurrentThread) {
    // The state lives as long as its thread, and the caller is that thread.
    return tSelf ? std::shared_ptr<ThreadState>(std::shared_ptr<ThreadState>{}, tSelf) : nullptr;
  }
  auto object = FindHandleAs<ThreadObject>(handle);
  return object ? object->state() : nullptr;
}

}  // namespace layer::threads

namespace layer {

using namespace layer::threads;

void detail::StopAtSafePoint() {
  ThreadState* s = tSelf;
  if (!s) return;
  // Given up before running is cleared: whoever suspended this thread may need these locks as soon
  // as its call returns.
  ReleaseYieldables();
  {
    Lock lock(s->mutex);
    s->running = false;
    s->changed.notify_all();
    WaitToRun(*s, lock);
  }
  // Outside the block, so the state's mutex is not held while waiting for other locks.
  ReacquireYieldables();
}

void PushYieldableLock(YieldableLock* lock) { tYieldable.push_back(lock); }

void PopYieldableLock(YieldableLock* lock) {
  // Only the newest entry can be removed, so pushes and pops must nest; otherwise the list stays
  // as it is.
  if (!tYieldable.empty() && tYieldable.back() == lock) tYieldable.pop_back();
}

LayerWait::LayerWait() {
  ThreadState* s = tSelf;
  // The destructor repeats these tests in the same order, so tNoSafePointDepth must be equal at
  // both ends or the wait depth no longer balances.
  if (!s || detail::tNoSafePointDepth > 0 || tWaitDepth++ > 0) return;
  ReleaseYieldables();
  Lock lock(s->mutex);
  s->running = false;
  s->changed.notify_all();
}

LayerWait::~LayerWait() {
  ThreadState* s = tSelf;
  if (!s || detail::tNoSafePointDepth > 0 || --tWaitDepth > 0) return;
  {
    Lock lock(s->mutex);
    // A thread suspended during its wait is held here although the wait is over, and a terminated
    // one does not come back.
    WaitToRun(*s, lock);
  }
  ReacquireYieldables();
}

void LayerSleep(DWORD ms) {
  ThreadState* s = tSelf;
  if (ms == 0) {
    SafePoint();
    std::this_thread::yield();
    return;
  }
  if (!s) {
    std::this_thread::sleep_for(milliseconds(ms));
    return;
  }
  // Declared before the lock, so it is destroyed after it: its destructor takes the same
  // non-recursive mutex.
  LayerWait wait;
  Lock lock(s->mutex);
  // Only termination cuts the sleep short. Time spent suspended counts towards it.
  s->changed.wait_for(lock, milliseconds(ms), [&] { return s->terminate; });
}

bool ThreadsAbandoned() { return threads::gAbandoned.load() > 0; }

void EndProcess(int code) {
  if (!ThreadsAbandoned()) std::exit(code);
  // A terminated thread still runs: the program's teardown must not free what it uses.
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace layer

using namespace layer::threads;

namespace {

// All bits set marks failure for SuspendThread and ResumeThread, where 0 is a valid previous
// count.
DWORD Failed(DWORD error) {
  SetLastError(error);
  return static_cast<DWORD>(-1);
}

}  // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                    DWORD dwCreationFlags, LPDWORD lpThreadId) {
  layer::SafePoint();
  if (!lpStartAddress) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto state = std::make_shared<ThreadState>();
  state->id = gNextThreadId++;
  state->start = lpStartAddress;
  state->parameter = lpParameter;
  if (dwCreationFlags & CREATE_SUSPENDED) {
    // Set before the thread exists, so it cannot slip into program code first.
    state->suspendCount = 1;
    state->UpdatePending();
  }
  try {
    // The new thread holds its own reference to the state. Nobody joins it; waiters watch finished
    // instead.
    std::thread(Run, state).detach();
  } catch (const std::system_error&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (lpThreadId) *lpThreadId = state->id;
  return layer::AddHandle(std::make_shared<ThreadObject>(std::move(state)));
}

void ExitThread(DWORD dwExitCode) {
  ThreadState* s = tSelf;
  // On a thread the layer did not make, this ends the whole process.
  if (!s) std::exit(static_cast<int>(dwExitCode));
  // Park does not return, so locks kept now would stay taken forever.
  ReleaseYieldables();
  UnregisterThread(::gettid());
  Lock lock(s->mutex);
  Park(*s, lock, dwExitCode);
}

BOOL TerminateThread(HANDLE hThread, DWORD dwExitCode) {
  layer::SafePoint();
  auto state = Resolve(hThread);
  if (!state) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  ThreadState& s = *state;
  if (&s == tSelf) ExitThread(dwExitCode);
  {
    Lock lock(s.mutex);
    if (s.finished) return TRUE;
    s.terminate = true;
    s.terminateCode = dwExitCode;
    s.UpdatePending();
    s.changed.notify_all();
  }
  // Stopped or blocked in a layer wait, it parks the moment it would go on. One inside a long
  // computation parks at its next safe point; until the process ends it counts as ended.
  const bool stopped = WaitBrieflyUntilStopped(s);
  Lock lock(s.mutex);
  if (!stopped && s.running && !s.abandoned) {
    s.abandoned = true;
    ++gAbandoned;
  }
  if (!s.finished) {
    s.finished = true;
    s.exitCode = dwExitCode;
  }
  s.changed.notify_all();
  return TRUE;
}

DWORD SuspendThread(HANDLE hThread) {
  layer::SafePoint();
  auto state = Resolve(hThread);
  if (!state) return Failed(ERROR_INVALID_HANDLE);
  ThreadState& s = *state;
  DWORD previous;
  {
    Lock lock(s.mutex);
    previous = static_cast<DWORD>(s.suspendCount++);
    s.UpdatePending();
  }
  // A thread suspending itself stops right here until another resumes it. For another thread, the
  // call returns only once that thread is out of program code.
  if (&s == tSelf)
    layer::SafePoint();
  else if (!WaitUntilStopped(s))
    EndRunaway();
  return previous;
}

DWORD ResumeThread(HANDLE hThread) {
  layer::SafePoint();
  auto state = Resolve(hThread);
  if (!state) return Failed(ERROR_INVALID_HANDLE);
  ThreadState& s = *state;
  Lock lock(s.mutex);
  // After two suspensions successive calls return 2, 1 and 0; the thread runs again after the one
  // that returns 1.
  const DWORD previous = static_cast<DWORD>(s.suspendCount);
  if (s.suspendCount > 0) --s.suspendCount;
  s.UpdatePending();
  s.changed.notify_all();
  return previous;
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  layer::SafePoint();
  auto state = Resolve(hThread);
  if (!state || !lpExitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Lock lock(state->mutex);
  *lpExitCode = state->finished ? state->exitCode : STILL_ACTIVE;
  return TRUE;
}

HANDLE GetCurrentThread() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2)); }

DWORD GetCurrentThreadId() {
  // Threads the layer did not make draw an id on first request from the same counter, so the two
  // kinds do not clash.
  if (tThreadId == 0) tThreadId = gNextThreadId++;
  return tThreadId;
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  layer::SafePoint();
  auto object = layer::FindHandleAs<layer::WaitableObject>(hHandle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  // Lets others suspend or terminate this thread while it blocks. The result is computed before
  // the destructor runs, so a suspension delays it but does not change it.
  layer::LayerWait wait;
  return object->Wait(dwMilliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
  layer::SafePoint();
  if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<layer::WaitableObject>> objects;
  // All handles are looked up before waiting; one bad handle fails the call.
  for (DWORD i = 0; i < nCount; ++i) {
    auto object = layer::FindHandleAs<layer::WaitableObject>(lpHandles[i]);
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objects.push_back(std::move(object));
  }
  layer::LayerWait wait;
  // Threads and processes stay signalled once they are, so polling each in turn is exact.
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    DWORD signalled = 0, first = nCount;
    for (DWORD i = 0; i < nCount; ++i) {
      if (objects[i]->Wait(0)) {
        ++signalled;
        if (first == nCount) first = i;
      }
    }
    // With objects 1 and 2 of three signalled, waiting for any returns WAIT_OBJECT_0 + 1, while
    // waiting for all goes on.
    if (bWaitAll ? signalled == nCount : signalled > 0) return WAIT_OBJECT_0 + (bWaitAll ? 0 : first);
    // Tested after a full pass, so a timeout of 0 still polls each object once.
    if (dwMilliseconds != INFINITE && std::chrono::steady_clock::now() - start >= milliseconds(dwMilliseconds))
      return WAIT_TIMEOUT;
    std::this_thread::sleep_for(milliseconds(1));
  }
}

// Increment and decrement return the new value, the exchange functions below the old one.
LONG InterlockedIncrement(LONG volatile* Addend) { return __atomic_add_fetch(Addend, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedDecrement(LONG volatile* Addend) { return __atomic_sub_fetch(Addend, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedExchange(LONG volatile* Target, LONG Value) {
  return __atomic_exchange_n(Target, Value, __ATOMIC_SEQ_CST);
}
LONG InterlockedExchangeAdd(LONG volatile* Addend, LONG Value) {
  return __atomic_fetch_add(Addend, Value, __ATOMIC_SEQ_CST);
}
LONG InterlockedCompareExchange(LONG volatile* Destination, LONG Exchange, LONG Comparand) {
  // On a mismatch the builtin stores the current value in Comparand, so the old value is returned
  // either way: 5 compared with 5 returns 5 and stores Exchange; 7 compared with 5 returns 7 and
  // stays.
  __atomic_compare_exchange_n(Destination, &Comparand, Exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return Comparand;
}
