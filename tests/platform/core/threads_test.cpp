// Layer threads as the savers use them: joins with a limit, termination at a safe point,
// counted suspension, priorities, interlocked counters.

#include "layer/threads.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "win/system.h"
#include "win/thread.h"

namespace {

// A worker that counts its loop turns and passes a safe point (Sleep) in every turn, as the
// savers' frame loops do; it ends when `stop` is set.
struct Worker {
  std::atomic<long> turns{0};
  std::atomic<bool> stop{false};
  DWORD sleepMs = 0;
  DWORD exitCode = 7;

  static DWORD Main(LPVOID self) {
    auto& w = *static_cast<Worker*>(self);
    while (!w.stop) {
      ++w.turns;
      Sleep(w.sleepMs);
    }
    return w.exitCode;
  }

  HANDLE Start(DWORD flags = 0) { return CreateThread(nullptr, 0, Main, this, flags, nullptr); }

  // Waits until the worker has made `more` further turns; false if it did not in 5 s.
  bool Advances(long more = 3) {
    const long target = turns + more;
    for (int i = 0; i < 5000 && turns < target; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return turns >= target;
  }
  // Waits until the worker has made `n` turns in all; false if it did not in 5 s.
  bool Reaches(long n) {
    for (int i = 0; i < 5000 && turns < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return turns >= n;
  }
  // True when the worker makes no turn in 100 ms.
  bool Holds() {
    const long before = turns;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return turns == before;
  }
};

TEST(Threads, JoinWithLimitTimesOutThenSucceeds) {
  Worker w;
  w.sleepMs = 5;
  DWORD id = 0;
  HANDLE h = CreateThread(nullptr, 4096, Worker::Main, &w, 0, &id);
  ASSERT_NE(h, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());

  const DWORD start = GetTickCount();
  EXPECT_EQ(WaitForSingleObject(h, 300), WAIT_TIMEOUT);
  EXPECT_GE(GetTickCount() - start, 290u);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(h, &code));
  EXPECT_EQ(code, STILL_ACTIVE);

  w.stop = true;
  EXPECT_EQ(WaitForSingleObject(h, 2000), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeThread(h, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
}

TEST(Threads, ThreadSeesItsOwnId) {
  static std::atomic<DWORD> seen{0};
  DWORD id = 0;
  HANDLE h = CreateThread(
      nullptr, 0,
      [](LPVOID) -> DWORD {
        seen = GetCurrentThreadId();
        return 0;
      },
      nullptr, 0, &id);
  ASSERT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(seen.load(), id);
  CloseHandle(h);
}

TEST(Threads, TerminateParksTheThreadThenWaitsSucceed) {
  Worker w;
  HANDLE h = w.Start();
  ASSERT_TRUE(w.Advances());
  ASSERT_TRUE(TerminateThread(h, 42));
  // Parked on return: it makes no further turn, ever, and its exit code is the one given.
  EXPECT_TRUE(w.Holds());
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(h, &code));
  EXPECT_EQ(code, 42u);
  // Resuming a parked thread does not wake it.
  ResumeThread(h);
  EXPECT_TRUE(w.Holds());
  CloseHandle(h);
}

TEST(Threads, TerminateWakesAThreadBlockedInALongSleep) {
  Worker w;
  w.sleepMs = 60000;
  HANDLE h = w.Start();
  ASSERT_TRUE(w.Reaches(1));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(TerminateThread(h, 0));
  EXPECT_EQ(WaitForSingleObject(h, 2000), WAIT_OBJECT_0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(w.turns.load(), 1);
  CloseHandle(h);
}

TEST(Threads, SuspendCountsNestAsOnWindows) {
  Worker w;
  HANDLE h = w.Start();
  ASSERT_TRUE(w.Advances());
  EXPECT_EQ(SuspendThread(h), 0u);
  EXPECT_TRUE(w.Holds());  // stopped when SuspendThread returned
  EXPECT_EQ(SuspendThread(h), 1u);
  EXPECT_EQ(ResumeThread(h), 2u);
  EXPECT_TRUE(w.Holds());  // two suspends need two resumes
  EXPECT_EQ(ResumeThread(h), 1u);
  EXPECT_TRUE(w.Advances());
  EXPECT_EQ(ResumeThread(h), 0u);  // not suspended: nothing changes
  w.stop = true;
  EXPECT_EQ(WaitForSingleObject(h, 2000), WAIT_OBJECT_0);
  CloseHandle(h);
}

TEST(Threads, SuspendedThreadTouchesNothingUntilResumed) {
  // The window thread changes what the worker uses while it is suspended, with no lock; the
  // worker must never run in between (TSan would see the race otherwise).
  struct Shared {
    std::vector<int> items = std::vector<int>(64, 0);
    std::atomic<bool> stop{false};
  } shared;
  HANDLE h = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        auto& s = *static_cast<Shared*>(p);
        while (!s.stop) {
          for (int& item : s.items) ++item;
          Sleep(0);
        }
        return 0;
      },
      &shared, 0, nullptr);
  for (int round = 0; round < 200; ++round) {
    SuspendThread(h);
    shared.items.assign(64 + round % 3, round);
    ResumeThread(h);
  }
  shared.stop = true;
  EXPECT_EQ(WaitForSingleObject(h, 5000), WAIT_OBJECT_0);
  CloseHandle(h);
}

TEST(Threads, SuspendingAThreadInALayerWaitReturnsAtOnce) {
  Worker w;
  w.sleepMs = 60000;
  HANDLE h = w.Start();
  ASSERT_TRUE(w.Reaches(1));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(SuspendThread(h), 0u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  ASSERT_TRUE(TerminateThread(h, 3));
  CloseHandle(h);
}

TEST(Threads, CreateSuspendedRunsOnlyAfterResume) {
  Worker w;
  HANDLE h = w.Start(CREATE_SUSPENDED);
  EXPECT_TRUE(w.Holds());
  EXPECT_EQ(w.turns.load(), 0);
  EXPECT_EQ(ResumeThread(h), 1u);
  EXPECT_TRUE(w.Advances());
  w.stop = true;
  EXPECT_EQ(WaitForSingleObject(h, 2000), WAIT_OBJECT_0);
  CloseHandle(h);
}

TEST(Threads, ExitThreadEndsWithItsCode) {
  HANDLE h = CreateThread(
      nullptr, 0, [](LPVOID) -> DWORD { ExitThread(5); }, nullptr, 0, nullptr);
  EXPECT_EQ(WaitForSingleObject(h, 2000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(h, &code);
  EXPECT_EQ(code, 5u);
  CloseHandle(h);
}

TEST(Threads, WaitForMultipleObjectsAnyAndAll) {
  Worker quick, slow;
  slow.sleepMs = 1;
  quick.stop = true;
  HANDLE handles[2] = {slow.Start(), quick.Start()};
  EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 2000), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(2, handles, TRUE, 50), WAIT_TIMEOUT);
  slow.stop = true;
  EXPECT_EQ(WaitForMultipleObjects(2, handles, TRUE, 2000), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForMultipleObjects(0, handles, TRUE, 0), WAIT_FAILED);
  for (HANDLE h : handles) CloseHandle(h);
}

TEST(Threads, BadHandlesAreRefused) {
  HANDLE bogus = reinterpret_cast<HANDLE>(0x12345678);
  EXPECT_EQ(SuspendThread(bogus), static_cast<DWORD>(-1));
  EXPECT_EQ(ResumeThread(bogus), static_cast<DWORD>(-1));
  EXPECT_FALSE(TerminateThread(bogus, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GetThreadPriority(bogus), THREAD_PRIORITY_ERROR_RETURN);
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
}

TEST(Threads, ThreadPrioritiesAreReportedAndApplied) {
  Worker w;
  w.sleepMs = 1;
  HANDLE h = w.Start();
  EXPECT_EQ(GetThreadPriority(h), THREAD_PRIORITY_NORMAL);
  ASSERT_TRUE(SetThreadPriority(h, THREAD_PRIORITY_BELOW_NORMAL));
  EXPECT_EQ(GetThreadPriority(h), THREAD_PRIORITY_BELOW_NORMAL);
  EXPECT_FALSE(SetThreadPriority(h, 7));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(GetThreadPriority(h), THREAD_PRIORITY_BELOW_NORMAL);

  // Seen from inside: the thread's own niceness is two steps above the process's.
  static std::atomic<int> nice{-100};
  HANDLE probe = CreateThread(
      nullptr, 0,
      [](LPVOID) -> DWORD {
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
        nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
        return static_cast<DWORD>(GetThreadPriority(GetCurrentThread()));
      },
      nullptr, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(probe, 2000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(probe, &code);
  EXPECT_EQ(static_cast<int>(code), THREAD_PRIORITY_LOWEST);
  EXPECT_EQ(nice.load(), ::getpriority(PRIO_PROCESS, 0) + 4);
  w.stop = true;
  WaitForSingleObject(h, 2000);
  CloseHandle(h);
  CloseHandle(probe);
}

TEST(ThreadsDeathTest, PriorityClassReachesEveryThread) {
  // In a child process: the idle class may not be left again without privileges.
  EXPECT_EXIT(
      {
        if (GetPriorityClass(GetCurrentProcess()) != NORMAL_PRIORITY_CLASS) std::_Exit(1);
        Worker w;
        w.sleepMs = 1;
        HANDLE before = w.Start();
        if (!SetPriorityClass(GetCurrentProcess(), IDLE_PRIORITY_CLASS)) std::_Exit(2);
        if (GetPriorityClass(GetCurrentProcess()) != IDLE_PRIORITY_CLASS) std::_Exit(3);
        if (::sched_getscheduler(0) != SCHED_IDLE) std::_Exit(4);
        static std::atomic<int> policy{-1};
        HANDLE after = CreateThread(
            nullptr, 0,
            [](LPVOID) -> DWORD {
              policy = ::sched_getscheduler(0);
              return 0;
            },
            nullptr, 0, nullptr);
        WaitForSingleObject(after, INFINITE);
        if (policy != SCHED_IDLE) std::_Exit(5);
        // High is granted as far as allowed and never fails.
        if (!SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS)) std::_Exit(6);
        if (GetPriorityClass(GetCurrentProcess()) != HIGH_PRIORITY_CLASS) std::_Exit(7);
        if (SetPriorityClass(GetCurrentProcess(), 0x1234)) std::_Exit(8);
        w.stop = true;
        WaitForSingleObject(before, INFINITE);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// A thread terminated inside a computation that reaches no layer call: TerminateThread
// returns at once with the thread counted as ended, the program goes on with its end, and the
// process ends with the program's code while the thread still spins.
TEST(ThreadsDeathTest, RunawayThreadIsLeftToParkAndTheProgramEndsWithItsOwnCode) {
  EXPECT_EXIT(
      {
        static std::atomic<bool> started{false};
        HANDLE h = CreateThread(
            nullptr, 0,
            [](LPVOID) -> DWORD {
              started = true;
              volatile unsigned long spin = 0;
              for (;;) spin = spin + 1;  // never reaches a layer call
            },
            nullptr, 0, nullptr);
        while (!started) Sleep(1);
        if (layer::ThreadsAbandoned()) std::_Exit(10);
        if (!TerminateThread(h, 42)) std::_Exit(11);
        DWORD code = 0;
        if (WaitForSingleObject(h, 0) != WAIT_OBJECT_0 || !GetExitCodeThread(h, &code) || code != 42) std::_Exit(12);
        if (!layer::ThreadsAbandoned()) std::_Exit(13);
        std::fputs("the end goes on\n", stderr);
        layer::EndProcess(5);
      },
      ::testing::ExitedWithCode(5), "the end goes on");
}

// A terminated thread that reaches a safe point later parks there: it never runs on.
TEST(Threads, TerminatedLongComputationParksAtItsNextLayerCall) {
  static std::atomic<bool> started{false}, afterSafePoint{false}, leave{false};
  HANDLE h = CreateThread(
      nullptr, 0,
      [](LPVOID) -> DWORD {
        started = true;
        volatile unsigned long spin = 0;
        while (!leave) spin = spin + 1;
        Sleep(0);  // a safe point: the thread parks here
        afterSafePoint = true;
        return 0;
      },
      nullptr, 0, nullptr);
  while (!started) Sleep(1);
  ASSERT_TRUE(TerminateThread(h, 42));
  leave = true;
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(h, &code));
  EXPECT_EQ(code, 42u);
  // Parked, it no longer counts as running; it never ran on past its safe point.
  for (int i = 0; i < 5000 && layer::ThreadsAbandoned(); ++i) Sleep(2);
  EXPECT_FALSE(layer::ThreadsAbandoned());
  EXPECT_FALSE(afterSafePoint.load());
  CloseHandle(h);
}

TEST(Interlocked, CountsFromManyThreadsAndReturnsWindowsValues) {
  static LONG counter = 0;
  std::vector<HANDLE> threads;
  for (int i = 0; i < 4; ++i)
    threads.push_back(CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
          for (int k = 0; k < 10000; ++k) {
            InterlockedIncrement(&counter);
            InterlockedDecrement(&counter);
            InterlockedIncrement(&counter);
          }
          return 0;
        },
        nullptr, 0, nullptr));
  EXPECT_EQ(WaitForMultipleObjects(4, threads.data(), TRUE, 10000), WAIT_OBJECT_0);
  for (HANDLE h : threads) CloseHandle(h);
  EXPECT_EQ(counter, 40000);

  LONG v = 1;
  EXPECT_EQ(InterlockedIncrement(&v), 2);
  EXPECT_EQ(InterlockedDecrement(&v), 1);
  EXPECT_EQ(InterlockedExchange(&v, 9), 1);
  EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
  EXPECT_EQ(v, 12);
  EXPECT_EQ(InterlockedCompareExchange(&v, 5, 11), 12);  // no match: unchanged
  EXPECT_EQ(v, 12);
  EXPECT_EQ(InterlockedCompareExchange(&v, 5, 12), 12);
  EXPECT_EQ(v, 5);
}

}  // namespace
