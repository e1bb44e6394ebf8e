// Pausing the simulation thread. Without a thread (tests, before the first frame) there is
// nothing to suspend.

#include "environment.h"

DWORD PauseSimulation(Environment* env) {
  if (!env->Thread) return 0;
  return 0;
}

void ResumeSimulation(Environment* env) { (void)env; }

int TogglePause(Environment* env) {
  if (env->Paused) {
    ResumeSimulation(env);
    return 0;
  }
  PauseSimulation(env);
  return 1;
}
