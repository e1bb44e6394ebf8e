// The simulation thread: its start and stop, pausing by suspension, and its frame loop.

#include <algorithm>
#include <cstdint>

#include "layer/host.h"
#include "saver.h"
#include "win/files.h"
#include "win/system.h"
#include "win/thread.h"

namespace {

DWORD WINAPI SimulationThreadMain(LPVOID parameter) {
  auto* env = static_cast<Environment*>(parameter);
  if (!env || env->StopRequest == 0) return 0;
  RECT client{};
  GetClientRect(env->Window, &client);
  SetUpField(env, client);
  PlaySoundResource(env, "begin", true);

  HDC dc = GetDC(env->Window);
  CreateMemoryDC(env, dc);
  RECT field{env->Left, env->Top, env->Right, env->Bottom};
  FillRect(dc, &field, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // The first bitmaps are made compatible with the window.
  env->ScreenDC = dc;
  LoadOrCreatePopulation(env);
  env->ScreenDC = nullptr;
  ReleaseDC(env->Window, dc);

  env->Crowding = 0;
  env->FlickerFreeNow = env->noFlicker;
  int idle = 1;
  env->StopRequest.compare_exchange_strong(idle, 0);
  while (env->StopRequest == 0) {
    // The window thread paints meanwhile. Only a request still standing is answered: a paint
    // that went ahead without waiting (paused, starting) has already set the flag back to 0,
    // and answering it late would leave this thread waiting for a paint that never comes.
    std::uint8_t request = 1;
    if (env->PaintHandshake.compare_exchange_strong(request, 2)) {
      while (env->PaintHandshake == 2 && env->StopRequest == 0) Sleep(0);
    }
    env->ScreenDC = GetDC(env->Window);
    RunFrame(env);
    if (env->Preview) Sleep(25);
    ReleaseDC(env->Window, env->ScreenDC);
    env->ScreenDC = nullptr;
    if (!env->Preview) layer::host::WaitForNextFrame(env->Window);
  }
  env->StopRequest = 1;
  DeleteAllBiots(env);
  if (env->MemoryDC) DeleteDC(env->MemoryDC);
  env->MemoryDC = nullptr;
  return 0;
}

}  // namespace

void StartSimulation(HWND window, HDC dc, int startMode) {
  if (TheEnvironment) return;
  auto* env = new (std::nothrow) Environment(window);
  if (!env) return;
  RECT client{};
  GetClientRect(window, &client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  LoadSettings(env);
  if (startMode == 0 || startMode == 1) env->startNew = startMode;
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, SimulationThreadMain, env, 0, &id);
  if (!thread) {
    delete env;
    return;
  }
  SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
  env->Thread = thread;
  TheEnvironment = env;
}

void StopSimulation(Environment* env) {
  if (!env) return;
  ++env->StopRequest;
  if (env->Thread) {
    ResumeSimulation(env);  // a paused thread must run to see the request
    if (WaitForSingleObject(env->Thread, 5000) != WAIT_OBJECT_0) TerminateThread(env->Thread, 0);
    CloseHandle(env->Thread);
    env->Thread = nullptr;
  }
  delete env;
}
