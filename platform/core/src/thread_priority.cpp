// Thread priorities and the process priority class on Linux scheduling: the class gives a base
// niceness (idle also the SCHED_IDLE policy), each thread's priority moves its niceness two
// steps per level. Lowering is always allowed; raising goes as far as RLIMIT_NICE lets an
// unprivileged user, and is otherwise skipped: the Get calls report what was asked.

#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

#include "layer/threads.h"
#include "thread_state.h"
#include "win/system.h"

namespace layer::threads {
namespace {

std::mutex gMutex;
DWORD gClass = NORMAL_PRIORITY_CLASS;
std::map<pid_t, int> gPriorities;  // threads whose priority is not normal, by Linux thread id

int ClassNice(DWORD priorityClass) {
  switch (priorityClass) {
    case IDLE_PRIORITY_CLASS: return 19;
    case HIGH_PRIORITY_CLASS: return -5;
    case REALTIME_PRIORITY_CLASS: return -10;
    default: return 0;
  }
}

void SetNice(pid_t tid, int nice) {
  nice = std::clamp(nice, -20, 19);
  if (::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0) return;
  // Not allowed that high: go as high as the limit allows, if that is higher than now.
  rlimit limit{};
  if (::getrlimit(RLIMIT_NICE, &limit) != 0) return;
  const int floor = 20 - static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 40));
  errno = 0;
  const int now = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
  if (errno == 0 && std::max(nice, floor) < now)
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), std::max(nice, floor));
}

void SetPolicy(pid_t tid, bool idle) {
  const int wanted = idle ? SCHED_IDLE : SCHED_OTHER;
  if (::sched_getscheduler(tid) == wanted) return;
  sched_param param{};
  ::sched_setscheduler(tid, wanted, &param);  // leaving SCHED_IDLE may be refused: kept then
}

// Lock held.
void Apply(pid_t tid) {
  const auto it = gPriorities.find(tid);
  const int priority = it == gPriorities.end() ? THREAD_PRIORITY_NORMAL : it->second;
  SetPolicy(tid, gClass == IDLE_PRIORITY_CLASS);
  SetNice(tid, ClassNice(gClass) - 2 * priority);
}

bool ValidPriority(int priority) {
  switch (priority) {
    case THREAD_PRIORITY_IDLE:
    case THREAD_PRIORITY_LOWEST:
    case THREAD_PRIORITY_BELOW_NORMAL:
    case THREAD_PRIORITY_NORMAL:
    case THREAD_PRIORITY_ABOVE_NORMAL:
    case THREAD_PRIORITY_HIGHEST:
    case THREAD_PRIORITY_TIME_CRITICAL: return true;
    default: return false;
  }
}

}  // namespace

void RegisterThread(ThreadState& state, pid_t tid) {
  std::lock_guard lock(gMutex);
  state.tid = tid;
  gPriorities[tid] = state.priority;
  Apply(tid);
}

void UnregisterThread(pid_t tid) {
  std::lock_guard lock(gMutex);
  gPriorities.erase(tid);
}

}  // namespace layer::threads

using namespace layer::threads;

BOOL SetThreadPriority(HANDLE hThread, int nPriority) {
  layer::SafePoint();
  if (!ValidPriority(nPriority)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(gMutex);
  pid_t tid = 0;
  if (auto state = Resolve(hThread)) {
    state->priority = nPriority;
    tid = state->tid;  // 0 until the thread has started; it applies its priority then
  } else if (hThread == GetCurrentThread()) {
    tid = ::gettid();  // a thread the layer did not make
  } else {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (tid != 0) {
    gPriorities[tid] = nPriority;
    Apply(tid);
  }
  return TRUE;
}

int GetThreadPriority(HANDLE hThread) {
  layer::SafePoint();
  if (auto state = Resolve(hThread)) return state->priority;
  if (hThread != GetCurrentThread()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return THREAD_PRIORITY_ERROR_RETURN;
  }
  std::lock_guard lock(gMutex);
  const auto it = gPriorities.find(::gettid());
  return it == gPriorities.end() ? THREAD_PRIORITY_NORMAL : it->second;
}

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)); }

BOOL SetPriorityClass(HANDLE hProcess, DWORD dwPriorityClass) {
  layer::SafePoint();
  if (hProcess != GetCurrentProcess()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  switch (dwPriorityClass) {
    case IDLE_PRIORITY_CLASS:
    case NORMAL_PRIORITY_CLASS:
    case HIGH_PRIORITY_CLASS:
    case REALTIME_PRIORITY_CLASS: break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
  std::lock_guard lock(gMutex);
  gClass = dwPriorityClass;
  // Every thread of the process, the toolkit's and the C library's included.
  if (DIR* tasks = ::opendir("/proc/self/task")) {
    while (const dirent* entry = ::readdir(tasks)) {
      const pid_t tid = static_cast<pid_t>(std::atoi(entry->d_name));
      if (tid > 0) Apply(tid);
    }
    ::closedir(tasks);
  }
  return TRUE;
}

DWORD GetPriorityClass(HANDLE hProcess) {
  layer::SafePoint();
  if (hProcess != GetCurrentProcess()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  std::lock_guard lock(gMutex);
  return gClass;
}
