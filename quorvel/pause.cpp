// Pausing the simulation by suspending its thread; suspensions are counted, so pauses nest.

#include "environment.h"
#include "win/thread.h"

DWORD PauseSimulation(Environment* env) {
  if (!env->Thread) return 0;
  const DWORD previous = SuspendThread(env->Thread);
  if (previous == 0) env->Paused = 1;
  return previous;
}

void ResumeSimulation(Environment* env) {
  if (!env->Thread) return;
  if (ResumeThread(env->Thread) == 1) env->Paused = 0;
}

int TogglePause(Environment* env) {
  if (env->Paused) {
    ResumeSimulation(env);
    return 0;
  }
  PauseSimulation(env);
  return 1;
}
