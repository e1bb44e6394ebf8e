#pragma once
// The saver run: the window procedure's state, the render and palette threads and what they
// share. Flags that more than one thread reads or writes are atomics.

#include <atomic>
#include <cstdint>

#include "win/user.h"

// Nonzero while the render and palette loops run; cleared when the window is destroyed.
extern std::atomic<std::int32_t> Running;
// Set by the palette thread once its first colour table is built.
extern std::atomic<std::int32_t> PaletteReady;
// The render thread started the analyser itself and closes it again at the end.
extern std::atomic<std::int32_t> AnalyserLaunched;
// A settings file from the command line was imported and made the active set.
extern std::int32_t TestSetInUse;
extern char SavedActiveName[260];
extern HANDLE RenderThread;

// The frame surface: one DC of the saver window for the whole run, and the client size.
extern HDC WindowDC;
extern std::int32_t ClientWidth;
extern std::int32_t ClientHeight;

// The saver's version, major in the high 16 bits.
inline constexpr DWORD SaverVersion = 0x00030000;
inline constexpr DWORD JoinMilliseconds = 2000;
inline constexpr DWORD TerminatedExitCode = 42;

DWORD WINAPI RenderThreadMain(LPVOID window);
DWORD WINAPI PaletteThreadMain(LPVOID window);

// Seeds the C library generator: from SAVERS_SEED when set (a run can be reproduced), else
// from the low 16 bits of the tick count.
void SeedGenerator();
