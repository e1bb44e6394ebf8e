// Per-thread message queues. Posted messages come first, then WM_QUIT, then WM_PAINT for a
// window with something to paint, then due timers, as Windows orders them. On the toolkit's
// thread the queue also runs the toolkit's events, which post the input messages.
//
// A loop that calls PeekMessageA between its own steps (a saver drawing "as fast as the
// processor allows") must not pay a toolkit pass, with its poll of the display connection, on
// every call: PeekMessageA runs the toolkit's events only when the queue was woken (another
// thread posted, or the toolkit asked) or when kToolkitPeriod has passed since the last pass,
// which keeps input and the toolkit's timers (the presenter runs at the display's refresh) on
// time to within that period. GetMessageA and WaitMessage block, so they always run a pass.

#include "queue.h"

#include <time.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

#include "host/app.h"
#include "host/cursors.h"
#include "host/window.h"
#include "layer/foreign_windows.h"
#include "win/system.h"

namespace layer::host::detail {
namespace {

using Clock = std::chrono::steady_clock;

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  Clock::duration period;
  TIMERPROC proc;
  Clock::time_point next;
};

struct SentCall {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  bool done = false;
};

struct Queue {
  DWORD thread = 0;
  std::mutex lock;
  std::condition_variable changed;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentCall>> sent;
  std::vector<Timer> timers;
  bool quitPosted = false;
  int quitCode = 0;
  std::atomic<bool> fatal = false;
  int fatalCode = 0;
  std::atomic<bool> gui = false;
  // Cleared by a look that found no window of this thread to paint, set by every wake-up (an
  // invalidated window wakes its thread): while clear, the windows need no look.
  std::atomic<bool> paintMaybe = true;
  // Mirrors of the lists above, written under the lock, so that a look that finds nothing
  // takes no lock: nothing posted, sent or quitting; no timer.
  std::atomic<bool> quiet = true;
  std::atomic<bool> anyTimer = false;
  UINT_PTR nextTimerId = 1;
};

// Refreshes the queue's mirrors after a change of its lists. Queue lock held.
void Settle(Queue& queue) {
  queue.quiet = queue.posted.empty() && queue.sent.empty() && !queue.quitPosted && !queue.fatal;
  queue.anyTimer = !queue.timers.empty();
}

std::mutex gQueuesLock;
std::map<DWORD, std::weak_ptr<Queue>>& Queues() {
  static auto* queues = new std::map<DWORD, std::weak_ptr<Queue>>;
  return *queues;
}
constexpr auto kToolkitPeriod = std::chrono::milliseconds(1);
// Set by anything that wants the toolkit's thread to look at its queues again.
std::atomic<bool> gToolkitWoken = true;
// When the toolkit's events last ran, on the system's coarse clock (a read costs a few
// nanoseconds; it moves every 1-4 ms); touched on the toolkit's thread only.
timespec gToolkitLastRun{};

timespec CoarseNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return now;
}

bool ToolkitPeriodOver() {
  const timespec now = CoarseNow();
  const auto elapsed = std::chrono::seconds(now.tv_sec - gToolkitLastRun.tv_sec) +
                       std::chrono::nanoseconds(now.tv_nsec - gToolkitLastRun.tv_nsec);
  return elapsed >= kToolkitPeriod;
}
thread_local DWORD tLastMessageTime = 0;

struct QueueHolder {
  std::shared_ptr<Queue> queue;
  ~QueueHolder() {
    if (!queue) return;
    std::lock_guard guard(gQueuesLock);
    Queues().erase(queue->thread);
  }
};
thread_local QueueHolder tQueue;

Queue& MyQueue() {
  if (!tQueue.queue) {
    tQueue.queue = std::make_shared<Queue>();
    tQueue.queue->thread = GetCurrentThreadId();
    std::lock_guard guard(gQueuesLock);
    Queues()[tQueue.queue->thread] = tQueue.queue;
  }
  // Once the toolkit runs on this thread it does for good.
  if (!tQueue.queue->gui.load(std::memory_order_relaxed)) tQueue.queue->gui = OnGuiThread();
  return *tQueue.queue;
}

std::shared_ptr<Queue> QueueOf(DWORD thread) {
  if (thread == GetCurrentThreadId()) {
    MyQueue();
    return tQueue.queue;
  }
  std::lock_guard guard(gQueuesLock);
  auto it = Queues().find(thread);
  return it == Queues().end() ? nullptr : it->second.lock();
}

void WakeQueue(Queue& queue) {
  queue.paintMaybe = true;
  queue.changed.notify_all();
  if (queue.gui && HaveApp()) {
    gToolkitWoken = true;
    if (auto* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread()))
      dispatcher->wakeUp();
  }
}

bool Matches(const MSG& msg, HWND filter, UINT low, UINT high) {
  if (filter != nullptr && msg.hwnd != filter) return false;
  if (low == 0 && high == 0) return true;
  return msg.message >= low && msg.message <= high;
}

bool InRange(UINT msg, UINT low, UINT high) { return (low == 0 && high == 0) || (msg >= low && msg <= high); }

MSG MakeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{};
  msg.hwnd = hwnd;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = GetTickCount();
  const bool input =
      (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
  if (input)
    GetCursorPos(&msg.pt);
  else
    msg.pt = LastCursorPos();
  return msg;
}

// Runs the calls other threads sent to this thread's windows.
void RunSentCalls(Queue& queue) {
  for (;;) {
    std::shared_ptr<SentCall> call;
    {
      std::lock_guard guard(queue.lock);
      if (queue.sent.empty()) return;
      call = queue.sent.front();
      queue.sent.pop_front();
      Settle(queue);
    }
    LRESULT result = 0;
    if (auto window = Find(call->hwnd)) result = CallProc(window, call->msg, call->wParam, call->lParam);
    std::lock_guard guard(queue.lock);
    call->result = result;
    call->done = true;
    queue.changed.notify_all();
  }
}

std::optional<MSG> TryTake(Queue& queue, HWND filter, UINT low, UINT high, bool remove) {
  if (!queue.quiet.load(std::memory_order_acquire)) {
    RunSentCalls(queue);
    std::lock_guard guard(queue.lock);
    if (queue.fatal) return MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(queue.fatalCode), 0);
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
      if (!Matches(*it, filter, low, high)) continue;
      MSG msg = *it;
      if (remove) {
        queue.posted.erase(it);
        Settle(queue);
      }
      return msg;
    }
    if (queue.quitPosted) {
      if (remove) {
        queue.quitPosted = false;
        Settle(queue);
      }
      return MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0);
    }
  }
  // (A plain read first: the exchange is a locked instruction, and most looks find it clear.)
  const auto paintMaybe = [&] {
    return queue.paintMaybe.load(std::memory_order_relaxed) && queue.paintMaybe.exchange(false);
  };
  if (InRange(WM_PAINT, low, high) && (filter != nullptr || paintMaybe())) {
    if (HWND hwnd = WindowToPaint(filter)) {
      queue.paintMaybe = true;  // there may be more
      return MakeMsg(hwnd, WM_PAINT, 0, 0);
    }
  }
  if (InRange(WM_TIMER, low, high) && queue.anyTimer.load(std::memory_order_acquire)) {
    std::lock_guard guard(queue.lock);
    const auto now = Clock::now();
    Timer* due = nullptr;
    for (auto& timer : queue.timers) {
      if (timer.next > now || (filter != nullptr && timer.hwnd != filter)) continue;
      if (due == nullptr || timer.next < due->next) due = &timer;
    }
    if (due != nullptr) {
      // Late ticks are not made up: one WM_TIMER however many periods passed.
      if (remove) due->next = now + due->period;
      return MakeMsg(due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc));
    }
  }
  return std::nullopt;
}

std::optional<Clock::time_point> NextTimer(Queue& queue) {
  std::lock_guard guard(queue.lock);
  std::optional<Clock::time_point> next;
  for (const auto& timer : queue.timers)
    if (!next || timer.next < *next) next = timer.next;
  return next;
}

void RunToolkitEvents() {
  if (!OnGuiThread()) return;
  gToolkitWoken = false;
  gToolkitLastRun = CoarseNow();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // Widgets of destroyed windows: the programs' loops are the only event loop there is.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A toolkit pass when one may find something: after a wake-up, or once the period is over.
void RunToolkitEventsWhenDue(const Queue& queue) {
  if (!queue.gui.load(std::memory_order_relaxed)) return;
  if (!gToolkitWoken.load(std::memory_order_relaxed) && !ToolkitPeriodOver()) return;
  RunToolkitEvents();
}

// Blocks until something may have arrived: a post, a sent call, a due timer or a toolkit event.
void WaitForWork(Queue& queue) {
  const auto next = NextTimer(queue);
  if (OnGuiThread()) {
    static QTimer* waker = [] {
      auto* timer = new QTimer;
      timer->setSingleShot(true);
      return timer;
    }();
    if (next) {
      const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now()).count();
      waker->start(static_cast<int>(std::clamp<long long>(ms, 0, 1 << 30)));
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    waker->stop();
    return;
  }
  std::unique_lock guard(queue.lock);
  auto ready = [&] { return !queue.posted.empty() || !queue.sent.empty() || queue.quitPosted || queue.fatal; };
  if (next)
    queue.changed.wait_until(guard, *next, ready);
  else
    queue.changed.wait_for(guard, std::chrono::milliseconds(50), ready);  // paint requests poll
}

}  // namespace

bool Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<Queue> queue;
  if (hwnd == nullptr) {
    MyQueue();
    queue = tQueue.queue;
  } else {
    auto window = Find(hwnd);
    if (!window) return false;
    queue = QueueOf(window->thread);
  }
  if (!queue) return false;
  {
    std::lock_guard guard(queue->lock);
    queue->posted.push_back(MakeMsg(hwnd, msg, wParam, lParam));
    Settle(*queue);
  }
  WakeQueue(*queue);
  return true;
}

void EnsureQueue() { MyQueue(); }

void Wake(DWORD thread) {
  if (auto queue = QueueOf(thread)) WakeQueue(*queue);
}

void ForgetWindow(HWND hwnd) {
  Queue& queue = MyQueue();
  std::lock_guard guard(queue.lock);
  std::erase_if(queue.posted, [&](const MSG& m) { return m.hwnd == hwnd; });
  std::erase_if(queue.timers, [&](const Timer& t) { return t.hwnd == hwnd; });
  for (auto& call : queue.sent) {
    if (call->hwnd == hwnd) call->done = true;
  }
  std::erase_if(queue.sent, [&](const auto& call) { return call->hwnd == hwnd; });
  Settle(queue);
  queue.changed.notify_all();
}

void FatalQuit(int code) {
  Queue& queue = MyQueue();
  std::lock_guard guard(queue.lock);
  if (!queue.fatal) queue.fatalCode = code;
  queue.fatal = true;
  Settle(queue);
}

void PumpPending() {
  Queue& queue = MyQueue();
  for (int i = 0; i < 256; ++i) {
    auto msg = TryTake(queue, nullptr, 0, 0, false);
    if (!msg || msg->message == WM_QUIT) return;
    msg = TryTake(queue, nullptr, 0, 0, true);
    if (!msg) return;
    DispatchMessageA(&*msg);
  }
}

}  // namespace layer::host::detail

using namespace layer::host::detail;

BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (layer::sys::IsForeignHandle(hWnd)) return layer::sys::PostToForeignWindow(hWnd, Msg, wParam, lParam);
  return Post(hWnd, Msg, wParam, lParam);
}

void PostQuitMessage(int nExitCode) {
  Queue& queue = MyQueue();
  {
    std::lock_guard guard(queue.lock);
    queue.quitPosted = true;
    queue.quitCode = nExitCode;
    Settle(queue);
  }
  WakeQueue(queue);
}

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // Another program's window takes only a close request, which it handles on its own time.
  if (layer::sys::IsForeignHandle(hWnd)) {
    layer::sys::PostToForeignWindow(hWnd, Msg, wParam, lParam);
    return 0;
  }
  auto window = Find(hWnd);
  if (!window) return 0;
  if (window->thread == GetCurrentThreadId()) return CallProc(window, Msg, wParam, lParam);
  auto queue = QueueOf(window->thread);
  if (!queue) return 0;
  auto call = std::make_shared<SentCall>(SentCall{hWnd, Msg, wParam, lParam});
  {
    std::lock_guard guard(queue->lock);
    queue->sent.push_back(call);
    Settle(*queue);
  }
  WakeQueue(*queue);
  std::unique_lock guard(queue->lock);
  queue->changed.wait(guard, [&] { return call->done; });
  return call->result;
}

BOOL GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  if (lpMsg == nullptr) return -1;
  if (hWnd != nullptr && !Find(hWnd)) return -1;
  Queue& queue = MyQueue();
  for (;;) {
    RunToolkitEvents();
    if (auto msg = TryTake(queue, hWnd, wMsgFilterMin, wMsgFilterMax, true)) {
      *lpMsg = *msg;
      tLastMessageTime = msg->time;
      return msg->message == WM_QUIT ? FALSE : TRUE;
    }
    WaitForWork(queue);
  }
}

BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  if (lpMsg == nullptr) return FALSE;
  Queue& queue = MyQueue();
  RunToolkitEventsWhenDue(queue);
  auto msg = TryTake(queue, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0);
  if (!msg) return FALSE;
  *lpMsg = *msg;
  tLastMessageTime = msg->time;
  return TRUE;
}

BOOL WaitMessage() {
  Queue& queue = MyQueue();
  RunToolkitEvents();
  if (!TryTake(queue, nullptr, 0, 0, false)) WaitForWork(queue);
  return TRUE;
}

DWORD GetMessageTime() { return tLastMessageTime; }

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  DWORD thread = GetCurrentThreadId();
  if (hWnd != nullptr) {
    auto window = Find(hWnd);
    if (!window) return 0;
    thread = window->thread;
  }
  auto queue = QueueOf(thread);
  if (!queue) return 0;
  const auto period = std::chrono::milliseconds(std::max<UINT>(uElapse, 10));
  {
    std::lock_guard guard(queue->lock);
    if (hWnd == nullptr) nIDEvent = queue->nextTimerId++;
    std::erase_if(queue->timers, [&](const Timer& t) { return t.hwnd == hWnd && t.id == nIDEvent; });
    queue->timers.push_back({hWnd, nIDEvent, period, lpTimerFunc, Clock::now() + period});
    Settle(*queue);
  }
  WakeQueue(*queue);
  return hWnd == nullptr ? nIDEvent : (nIDEvent == 0 ? 1 : nIDEvent);
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  DWORD thread = GetCurrentThreadId();
  if (hWnd != nullptr) {
    auto window = Find(hWnd);
    if (!window) return FALSE;
    thread = window->thread;
  }
  auto queue = QueueOf(thread);
  if (!queue) return FALSE;
  std::lock_guard guard(queue->lock);
  const auto removed = std::erase_if(queue->timers, [&](const Timer& t) { return t.hwnd == hWnd && t.id == uIDEvent; });
  std::erase_if(queue->posted,
                [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == hWnd && m.wParam == uIDEvent; });
  Settle(*queue);
  return removed > 0 ? TRUE : FALSE;
}

LRESULT DispatchMessageA(const MSG* lpMsg) {
  if (lpMsg == nullptr) return 0;
  if (lpMsg->message == WM_TIMER && lpMsg->lParam != 0) {
    auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
    try {
      proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
    } catch (...) {
      ReportThrow("a timer procedure", std::current_exception());
    }
    return 0;
  }
  auto window = Find(lpMsg->hwnd);
  if (!window) return 0;
  return CallProc(window, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}
