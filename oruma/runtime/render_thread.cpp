// The render thread, which drives the modules frame by frame, and the palette thread, which
// animates the colours at its own rate.

#include <cstdlib>
#include <exception>

#include "layer/automation.h"
#include "layer/display.h"
#include "layer/host.h"
#include "runtime/module_table.h"
#include "runtime/overlay.h"
#include "runtime/palette_engine.h"
#include "runtime/saver.h"
#include "runtime/settings_store.h"
#include "runtime/sound_link.h"
#include "win/crt.h"
#include "win/process.h"
#include "win/system.h"
#include "win/thread.h"

std::atomic<std::int32_t> Running{0};
std::atomic<std::int32_t> PaletteReady{0};
HDC WindowDC = nullptr;
std::int32_t ClientWidth = 0;
std::int32_t ClientHeight = 0;

namespace {

// One module step holds the window DC for all its drawing calls at once, instead of one lock
// a call; the window's present waits at most for the end of the step.
int Step(ModuleRecord* r) {
  layer::gfx::DrawingBatch batch(WindowDC);
  return r->step(r);
}

// One frame: every active module's turns, then the text boxes.
void Frame() {
  for (int m = 0; m < ModuleCount; ++m) {
    if (!ModuleActive[m]) continue;
    ModuleRecord* r = &ModuleTable[m];
    const int n = r->value[StrengthControl];
    if (n >= 1) {
      for (int k = 0; k < n; ++k) {
        if (Step(r) == GiveUpFrame) {
          Sleep(4);
          break;
        }
      }
    } else {
      Sleep(static_cast<DWORD>(-3 * n));
      if (Step(r) == GiveUpFrame) Sleep(4);
    }
  }
  layer::gfx::DrawingBatch batch(WindowDC);
  InfoBoxStep();
  NameBoxStep();
}

void RenderRun(HWND window) {
  SeedGenerator();

  WindowDC = GetDC(window);
  RECT client{};
  GetClientRect(window, &client);
  ClientWidth = client.right;
  ClientHeight = client.bottom;
  ClearModuleTable();
  for (ModuleRecord& r : ModuleTable) {
    r.width = ClientWidth;
    r.height = ClientHeight;
    r.dc = WindowDC;
  }

  Running = 1;
  Palette = CreatePaletteAnimator(WindowDC);
  InitOverlay(WindowDC, window);
  LoadModules();

  AnalyserLaunched = 0;
  if (AutoRun && Get(SettingsBlock(), analyserRunning) == 0) {
    LaunchAnalyser(window, 1);
    LoadModules();
    AnalyserLaunched = 1;
  }

  SetPriorityClass(GetCurrentProcess(), static_cast<DWORD>(Priority));

  if (ClearFirst) {
    PatBlt(WindowDC, 0, 0, ClientWidth, ClientHeight, BLACKNESS);
    GdiFlush();
  }

  HANDLE paletteThread = CreateThread(nullptr, 0, PaletteThreadMain, window, 0, nullptr);
  if (paletteThread != nullptr) {
    SetThreadPriority(paletteThread, THREAD_PRIORITY_NORMAL);
    // The palette thread clears Running if it fails before its first table.
    while (!PaletteReady && Running) Sleep(0);
  } else {
    Running = 0;
  }

  for (int m = 0; m < ModuleCount; ++m) {
    if (!ModuleActive[m]) continue;
    ModuleRecord* r = &ModuleTable[m];
    ValidateControls(r);
    r->prepare(r);
    r->create(r);
    r->start(r);
  }

  while (Running) {
    Frame();
    layer::host::WaitForNextFrame(window);
  }

  for (int m = 0; m < ModuleCount; ++m)
    if (ModuleActive[m]) ModuleTable[m].destroy(&ModuleTable[m]);
  if (paletteThread != nullptr) {
    if (WaitForSingleObject(paletteThread, JoinMilliseconds) != WAIT_OBJECT_0)
      TerminateThread(paletteThread, TerminatedExitCode);
    CloseHandle(paletteThread);
  }
  Running = 0;
  DestroyPaletteAnimator(Palette);
  Palette = nullptr;
  for (ModuleRecord& r : ModuleTable) r.palette = nullptr;
}

void PaletteRun(HWND window) {
  HDC remembered = Palette->dc;
  HDC own = GetDC(window);
  Palette->dc = own;
  StartPaletteAnimator(Palette);
  PaletteReady = 1;
  while (Running) {
    AnimateTick(Palette);
    EventTick(Palette);
    // A negative rate from a damaged set would be a sleep of weeks.
    const int rate = Palette->cycleRate;
    Sleep(static_cast<DWORD>(rate > 0 ? rate : 0));
  }
  ReleaseDC(window, own);
  Palette->dc = remembered;
}

}  // namespace

void SeedGenerator() { crt::srand(layer::automation::Seed(GetTickCount() & 0xffff)); }

// Both thread bodies catch every exception: the thread clears Running and returns, so the
// other thread leaves its loop too.
DWORD WINAPI RenderThreadMain(LPVOID window) {
  try {
    RenderRun(static_cast<HWND>(window));
  } catch (...) {
    Running = 0;
  }
  return 1;
}

DWORD WINAPI PaletteThreadMain(LPVOID window) {
  try {
    PaletteRun(static_cast<HWND>(window));
  } catch (...) {
    Running = 0;
  }
  return 1;
}
