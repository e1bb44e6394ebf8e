/*
 * Plays a named WAVE resource through LockResource and sndPlaySoundA, blocking only when `wait` is
 * set; with sound off or in preview it returns before looking anything up.
 */
#include "environment.h"
#include "win/resource.h"
#include "win/sound.h"

void PlaySoundResource(Environment* env, const char* name, bool wait) {
  if (!env->sound || env->Preview) return;
  HRSRC info = FindResourceA(nullptr, name, "WAVE");
  if (!info) return;  // "mate" has no recording: nothing is heard
  HGLOBAL data = LoadResource(nullptr, info);
  if (!data) return;
  if (LPVOID bytes = LockResource(data)) {
    sndPlaySoundA(static_cast<LPCSTR>(bytes), SND_MEMORY | SND_NODEFAULT | (wait ? 0u : SND_ASYNC));
  }
  FreeResource(data);
}
