// The saver window's procedure: the run starts at the first background erase and ends when
// the window is destroyed; everything else is the screen saver library's.

#include <cstdio>
#include <cstring>
#include <string>

#include "layer/host.h"
#include "layer/process.h"
#include "runtime/saver.h"
#include "runtime/settings_file.h"
#include "runtime/settings_store.h"
#include "runtime/sound_link.h"
#include "win/files.h"
#include "win/findwindow.h"
#include "win/process.h"
#include "win/scrnsave.h"
#include "win/thread.h"

std::atomic<std::int32_t> AnalyserLaunched{0};
std::int32_t TestSetInUse = 0;
char SavedActiveName[260];
HANDLE RenderThread = nullptr;

namespace {

LRESULT OnCreate() {
  // Program path, switch, settings file: the words after the switch, split the Windows way so
  // that a program path with blanks does not shift them. The file type's open command passes
  // the file unquoted, so a path with blanks comes as several words: they are joined again.
  const auto words = layer::SplitCommandLine(GetCommandLineA());
  std::string file;
  for (std::size_t i = 2; i < words.size(); ++i) file += (i > 2 ? " " : "") + words[i];
  // Only a full-screen run shows a file; the third word of a preview is its window.
  if (!file.empty() && layer::host::SaverCommandLine().mode == layer::host::SaverMode::Run) {
    if (TakeFileAsTestingSet(file.c_str(), SavedActiveName, sizeof SavedActiveName)) TestSetInUse = 1;
  }

  WriteRegistryDword(HKEY_CURRENT_USER, "Software\\Oruma", "Current Version", REG_DWORD, SaverVersion);

  SoundBlock = OpenSoundLink();
  if (SoundBlock == nullptr) return -1;
  Add(SoundBlock, saverCount, 1);
  Add(SoundBlock, attachCount, 1);
  return 0;
}

void OnDestroy() {
  Running = 0;
  if (SoundBlock == nullptr) return;
  if (AnalyserLaunched) {
    if (HWND analyser = FindWindowA(AnalyserWindowClass, nullptr)) SendMessageA(analyser, WM_CLOSE, 0, 0);
  }
  if (RenderThread != nullptr) {
    if (WaitForSingleObject(RenderThread, JoinMilliseconds) != WAIT_OBJECT_0)
      TerminateThread(RenderThread, TerminatedExitCode);
    CloseHandle(RenderThread);
    RenderThread = nullptr;
  }
  if (TestSetInUse) {
    EndTestingSet(SavedActiveName);
    TestSetInUse = 0;
  }
  Add(SoundBlock, saverCount, -1);
  Add(SoundBlock, attachCount, -1);
  CloseSoundLink(SoundBlock);
  SoundBlock = nullptr;
}

void OnEraseBackground(HWND hWnd) {
  if (RenderThread != nullptr || SoundBlock == nullptr) return;
  SetForegroundWindow(hWnd);
  RenderThread = CreateThread(nullptr, 0, RenderThreadMain, hWnd, 0, nullptr);
  if (RenderThread != nullptr) SetThreadPriority(RenderThread, THREAD_PRIORITY_BELOW_NORMAL);
}

LRESULT SaverMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: return OnCreate();
    case WM_DESTROY: OnDestroy(); return DefScreenSaverProc(hWnd, message, wParam, lParam);
    case WM_ERASEBKGND: OnEraseBackground(hWnd); return 0;
    default: return DefScreenSaverProc(hWnd, message, wParam, lParam);
  }
}

}  // namespace

LRESULT WINAPI ScreenSaverProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    return SaverMessage(hWnd, message, wParam, lParam);
  } catch (...) {
    PostQuitMessage(43);
    return 0;
  }
}

BOOL WINAPI RegisterDialogClasses(HANDLE) { return TRUE; }
