#pragma once
// Threads, waits, priorities and interlocked operations.
//
// Stopping a thread only at safe points. A thread made by CreateThread is never stopped at an
// arbitrary instruction: it could hold the allocator's lock, the display's or one of the
// program's own. Instead:
// - Every layer call (drawing, GetDC/ReleaseDC, Sleep, waits, sound, registry, files) is a
//   safe point. A thread with a suspension pending stops there until it is resumed.
//   SuspendThread returns once the thread has stopped, so the caller may then touch what that
//   thread uses. A thread blocked in a layer wait (Sleep, WaitForSingleObject, ...) counts as
//   stopped: it checks again before it returns into program code.
// - TerminateThread parks the thread for good at its next safe point (it never returns into
//   program code and is never unwound) and returns once it is parked; from then on its exit
//   code is the one given and waits on its handle succeed, so the caller may free what the
//   thread used.
// - A thread that reaches no safe point within kSafePointBound milliseconds of processor time
//   (or ten times that of wall time) after a SuspendThread, a runaway computation, cannot be
//   stopped safely. The process then ends at once with exit code 0, as a saver asked to end
//   does, rather than free memory under a running thread. A thread that only gets no
//   processor on a busy machine is waited for.
// - TerminateThread, which a program calls when its own wait for the thread has run out, waits
//   only briefly for a thread inside a long computation: it returns with the thread counted as
//   ended, and the thread parks at its next safe point. The program goes on with its end (what
//   it writes to the registry or to files), frees nothing that thread uses, and the process
//   ends through layer::EndProcess without the teardown of static objects, as Windows ends a
//   process with a thread still inside its step.
// A drawing batch held across layer calls (layer/display.h) is given up while its thread is
// stopped and taken again before the thread goes on.
//
// Priorities: thread priorities and the process priority class map onto Linux niceness
// (and SCHED_IDLE for the idle class). Lowering always works; raising above what the user may
// is skipped without failing, and the Get calls report what was asked.

#include "win/types.h"

inline constexpr DWORD INFINITE = 0xFFFFFFFFu;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_ABANDONED_0 = 0x80;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
inline constexpr DWORD STILL_ACTIVE = 259;
inline constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

inline constexpr DWORD CREATE_SUSPENDED = 0x4;

inline constexpr int THREAD_PRIORITY_IDLE = -15;
inline constexpr int THREAD_PRIORITY_LOWEST = -2;
inline constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
inline constexpr int THREAD_PRIORITY_NORMAL = 0;
inline constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
inline constexpr int THREAD_PRIORITY_HIGHEST = 2;
inline constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
inline constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

inline constexpr DWORD NORMAL_PRIORITY_CLASS = 0x20;
inline constexpr DWORD IDLE_PRIORITY_CLASS = 0x40;
inline constexpr DWORD HIGH_PRIORITY_CLASS = 0x80;
inline constexpr DWORD REALTIME_PRIORITY_CLASS = 0x100;

// The processor time SuspendThread and TerminateThread allow a thread to reach a safe point.
inline constexpr DWORD kSafePointBound = 1000;

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID lpThreadParameter);

// The stack size is ignored (threads get the system's default). The id is unique in the
// process and is what GetCurrentThreadId returns on the new thread.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                    LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId);
// Ends the calling layer thread with the code; on another thread (the main thread) it ends the
// process with the code.
[[noreturn]] void ExitThread(DWORD dwExitCode);
BOOL TerminateThread(HANDLE hThread, DWORD dwExitCode);
// Both return the previous suspend count, or (DWORD)-1 on failure.
DWORD SuspendThread(HANDLE hThread);
DWORD ResumeThread(HANDLE hThread);
BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
BOOL SetThreadPriority(HANDLE hThread, int nPriority);
int GetThreadPriority(HANDLE hThread);
// A pseudo-handle for the calling thread (accepted by the priority calls).
HANDLE GetCurrentThread();
DWORD GetCurrentThreadId();

// Waits on threads and processes. WAIT_OBJECT_0 (+ index) when signalled, WAIT_TIMEOUT,
// or WAIT_FAILED for a handle that cannot be waited on.
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds);
BOOL CloseHandle(HANDLE hObject);

HANDLE GetCurrentProcess();
// Applied to every thread of the process, present and future. Idle: the lowest scheduling
// priority an unprivileged process has (SCHED_IDLE, nice 19); normal; high and realtime as
// far as the user may raise it.
BOOL SetPriorityClass(HANDLE hProcess, DWORD dwPriorityClass);
DWORD GetPriorityClass(HANDLE hProcess);

// Atomic operations on 32-bit values; each returns as Windows does (the new value for
// increment and decrement, the old one for the exchanges).
LONG InterlockedIncrement(LONG volatile* Addend);
LONG InterlockedDecrement(LONG volatile* Addend);
LONG InterlockedExchange(LONG volatile* Target, LONG Value);
LONG InterlockedExchangeAdd(LONG volatile* Addend, LONG Value);
LONG InterlockedCompareExchange(LONG volatile* Destination, LONG Exchange, LONG Comparand);
