#pragma once
// Playing WAVE sounds.
//
// PCM WAVE data (1 or 2 channels, 8 or 16 bits) is played from memory (SND_MEMORY: the RIFF
// image's own header gives its length) or from a file; the data is copied, so the caller may
// free it at once. A malformed image plays nothing and fails. One sound plays at a time: a new
// one stops the current one unless SND_NOSTOP is given, and a null sound stops it. SND_SYNC
// returns when the sound has played. A machine without an audio device plays nothing, fails at
// once and never waits.

#include "win/types.h"

inline constexpr UINT SND_SYNC = 0x0000;
inline constexpr UINT SND_ASYNC = 0x0001;
inline constexpr UINT SND_NODEFAULT = 0x0002;
inline constexpr UINT SND_MEMORY = 0x0004;
inline constexpr UINT SND_LOOP = 0x0008;  // with SND_ASYNC: until the next sound or a stop
inline constexpr UINT SND_NOSTOP = 0x0010;

BOOL sndPlaySoundA(LPCSTR lpszSound, UINT fuSound);
